// A phone side that records every call as "METHOD ARG ARG..." and answers from settings:
// which networks show an advertisement, whether the banner shows, its height, the reboot flag.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/platform/NativeBridge.h"

namespace platformtest {

class FakePhone : public engine::PhoneSide {
 public:
  engine::NativeValue CallStatic(const std::string&, const std::string& method,
                                 const std::vector<engine::NativeValue>& args) override {
    std::string line = method;
    for (const auto& a : args) {
      if (auto* i = std::get_if<int>(&a)) line += " " + std::to_string(*i);
      if (auto* b = std::get_if<bool>(&a)) line += *b ? " true" : " false";
      if (auto* s = std::get_if<std::string>(&a)) line += " " + *s;
    }
    calls.push_back(line);
    int first = args.empty() ? -1 : (std::get_if<int>(&args[0]) ? std::get<int>(args[0]) : -1);
    if (method == "showFullWithType" || method == "showGiftWithType") return fills.count(first) > 0;
    if (method == "showBanner") return banner;
    if (method == "isShowingBanner") return banner;
    if (method == "getHeightBanner") return bannerHeight;
    if (method == "getReboot") return reboot;
    return {};
  }
  // The calls named `method` (with their arguments), in order.
  std::vector<std::string> Calls(const std::string& method) const {
    std::vector<std::string> out;
    for (const auto& c : calls)
      if (c == method || c.rfind(method + " ", 0) == 0) out.push_back(c);
    return out;
  }

  std::vector<std::string> calls;
  std::set<int> fills{0, 1, 2, 3, 4};
  bool banner = true;
  int bannerHeight = 0;
  bool reboot = false;
};

}  // namespace platformtest
