// Parsing the text of the phone side's messages ("STATE-NETWORK", "VERSION-SECONDS"). Total:
// any text gives an answer and nothing throws; callers choose the fallback for a part that is
// missing or not a whole number.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game::native {

// The text split at every `sep` ("5-1" -> {"5", "1"}; "" -> {""}).
std::vector<std::string_view> Split(std::string_view text, char sep);
// A whole decimal number that fits an int, optionally signed and surrounded by spaces;
// nothing otherwise ("12x", "", "99999999999").
std::optional<int> ToInt(std::string_view part);

}  // namespace game::native
