// Fixed settings: preference keys, the version number and the two consent links. The links
// are settings: their defaults below can be replaced at start (PINWOOD_LINK_POLICY /
// PINWOOD_LINK_TERMS in the environment) without a code change.
#pragma once

#include <string>

namespace game {

class Config {
 public:
  static constexpr const char* KEY_SAVE_RQ_CHL = "key_save_rq_chl_x";
  static constexpr const char* KEY_MAX_VER_FB = "key_max_ver_fb_";
  static constexpr const char* KEY_CHECK_RATE = "key_check_rate_x";
  static constexpr const char* KEY_SAVE_DAY_RATE = "key_save_day_rate_x";
  static constexpr const char* KEY_SAVE_NUMBER_RATE = "key_save_number_rate_x";
  static constexpr const char* KEY_SAVE_NUMBER_DATE_RATE = "key_save_number_date_rate_x";
  static constexpr const char* KEY_POLICY = "key_policy_x";
  static constexpr const char* KEY_VIBRATION = "key_vibration_x";
  static constexpr int VS_CURR = 101;

  // The privacy-policy and terms-of-service pages.
  static const std::string& LINK_POLICY();
  static const std::string& LINK_TERMS();
};

}  // namespace game
