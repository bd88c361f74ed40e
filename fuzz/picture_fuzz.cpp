// Pictures: the first byte picks what the rest is: the JSON beside a picture (pivot, border,
// outlines), or the head of an SVG or PNG file whose declared size is checked before decoding.
#include "engine/render/Sprite.h"
#include "engine/scene/Resources.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
  if (size < 1) return 0;
  const uint8_t* rest = data + 1;
  size_t n = size - 1;
  switch (data[0] % 3) {
    case 0: {
      static bool once = [] {
        engine::Resources::SetContentDir(fuzzsupport::Scratch() / "content");
        const char svg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"/>)";
        fuzzsupport::WriteScratch("content/resources/Pic/P.svg", reinterpret_cast<const uint8_t*>(svg), sizeof svg - 1);
        return true;
      }();
      (void)once;
      fuzzsupport::WriteScratch("content/resources/Pic/P.json", rest, n);
      engine::Sprite::ClearCache();
      engine::Sprite::LoadAsset("Pic/P");
      break;
    }
    case 1: {
      auto f = fuzzsupport::WriteScratch("head.svg", rest, n);
      engine::DeclaredPictureSize(f.string(), nullptr);
      break;
    }
    default: {
      auto f = fuzzsupport::WriteScratch("head.png", rest, n);
      engine::DeclaredPictureSize(f.string(), nullptr);
      break;
    }
  }
  return 0;
}
