// Input scripts (--script): parse, then feed every event through the input layer.
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
  std::string error;
  auto s = engine::ScriptedInput::Parse(fuzzsupport::Text(data, size), &error);
  if (!s) return 0;
  long last = -1;
  for (auto& e : s->events()) {
    if (e.frame == last) continue;
    last = e.frame;
    engine::Input::BeginFrame();
    s->Apply(e.frame);
  }
  return 0;
}
