// The component registry: one entry per component type, by its type name. Scenes and
// templates name component types; cloning recreates components by the same names.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"

namespace engine {

class ComponentRegistry {
 public:
  using Factory = std::unique_ptr<Component> (*)();
  static bool Register(const char* name, Factory factory);
  static std::unique_ptr<Component> Create(std::string_view name);
  static bool Has(std::string_view name);
  static std::vector<std::string> Names();
};

}  // namespace engine

// Registers component class T (which uses PW_COMPONENT(T)) under its type name. Put it in T's .cpp.
#define PW_REGISTER_COMPONENT(T)                                                                     \
  namespace {                                                                                        \
  [[maybe_unused]] const bool pw_registered_##T = ::engine::ComponentRegistry::Register(             \
      T::kTypeName, []() -> std::unique_ptr<::engine::Component> { return std::make_unique<T>(); }); \
  }
