// The seam to the phone's native side. The game calls static methods of named phone-side
// classes by method name ("com.games.helper.ads.AdsHelper" / "showFullWithType"), and the
// phone side answers with named text messages to a named receiver ("AdsManager" /
// "nativeOnShowFull" / "7-4").
//
// A phone side is whatever implements PhoneSide and is installed here: the desktop one
// (DesktopPhoneSide.h), a JNI one on Android, an Objective-C one on iOS (docs/platform.md).
// With none installed every call is a no-op and calls that return a value give the caller's
// default, so a missing phone side never disturbs the game.
//
// Threads: calls are made on the main thread. SendMessage may be called from any thread;
// the message is delivered to its receiver on the main loop's next pass (MainThread), never
// inside the caller.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace engine {

// An argument or answer of a phone-side call; monostate: no value.
using NativeValue = std::variant<std::monostate, bool, int, std::string>;

class PhoneSide {
 public:
  virtual ~PhoneSide() = default;
  // A static method of class `cls`. Unknown methods answer monostate.
  virtual NativeValue CallStatic(const std::string& cls, const std::string& method,
                                 const std::vector<NativeValue>& args) = 0;
};

class NativeBridge {
 public:
  // Installs the phone side (null removes it).
  static void Install(std::shared_ptr<PhoneSide> side);
  static PhoneSide* phoneSide();

  // Fire-and-forget call.
  static void Call(const std::string& cls, const std::string& method, const std::vector<NativeValue>& args = {});
  // Calls that return a value: `def` when there is no phone side or the answer has another type.
  static bool CallBool(const std::string& cls, const std::string& method, const std::vector<NativeValue>& args,
                       bool def);
  static int CallInt(const std::string& cls, const std::string& method, const std::vector<NativeValue>& args, int def);

  // The receiver called `name` gets (method, text) for each message sent to it. One handler
  // per name; setting a new one replaces it, an empty one removes it.
  using Receiver = std::function<void(const std::string& method, const std::string& text)>;
  static void SetReceiver(const std::string& name, Receiver receiver);
  // Any thread. Delivered on the main thread's next pass; a message for a receiver that is
  // not there then is reported and dropped.
  static void SendMessage(const std::string& receiver, const std::string& method, const std::string& text);

  static void Reset();  // no phone side, no receivers (tests)
};

}  // namespace engine
