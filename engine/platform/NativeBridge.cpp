/*
 * Passes calls straight through to the installed phone side and brings its answers back by way of
 * the main thread's queue. The side and the table of receivers are process-wide and have no lock,
 * so they are to be touched on the main thread only; SendMessage keeps to this by looking up the
 * receiver inside the posted task.
 */
#include "engine/platform/NativeBridge.h"

#include <map>

#include "engine/core/Log.h"
#include "engine/core/MainThread.h"

namespace engine {

namespace {
std::shared_ptr<PhoneSide> g_side;
std::map<std::string, NativeBridge::Receiver>& Receivers() {
  static std::map<std::string, NativeBridge::Receiver> r;
  return r;
}
NativeValue Invoke(const std::string& cls, const std::string& method, const std::vector<NativeValue>& args) {
  if (!g_side) return {};
  return g_side->CallStatic(cls, method, args);
}
}  // namespace

void NativeBridge::Install(std::shared_ptr<PhoneSide> side) { g_side = std::move(side); }
PhoneSide* NativeBridge::phoneSide() { return g_side.get(); }

void NativeBridge::Call(const std::string& cls, const std::string& method, const std::vector<NativeValue>& args) {
  Invoke(cls, method, args);
}

bool NativeBridge::CallBool(const std::string& cls, const std::string& method, const std::vector<NativeValue>& args,
                            bool def) {
  NativeValue v = Invoke(cls, method, args);
  // The type must match exactly: an int answer of 1 is not taken as true but gives `def`.
  if (const bool* b = std::get_if<bool>(&v)) return *b;
  return def;
}

int NativeBridge::CallInt(const std::string& cls, const std::string& method, const std::vector<NativeValue>& args,
                          int def) {
  NativeValue v = Invoke(cls, method, args);
  if (const int* i = std::get_if<int>(&v)) return *i;
  return def;
}

void NativeBridge::SetReceiver(const std::string& name, Receiver receiver) {
  if (receiver)
    Receivers()[name] = std::move(receiver);
  else
    Receivers().erase(name);
}

void NativeBridge::SendMessage(const std::string& receiver, const std::string& method, const std::string& text) {
  // The strings are captured by copy because the caller's may be gone when the task runs. A
  // receiver set between the call and the delivery still gets the message.
  MainThread::Post([receiver, method, text] {
    auto it = Receivers().find(receiver);
    if (it == Receivers().end()) {
      Log::Warning("[NativeBridge] no receiver " + receiver + " for " + method + "(" + text + ")");
      return;
    }
    Receiver r = it->second;  // the handler may replace itself
    r(method, text);
  });
}

void NativeBridge::Reset() {
  g_side.reset();
  Receivers().clear();
}

}  // namespace engine
