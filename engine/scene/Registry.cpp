/*
 * Maps type names to factory functions in one table shared by registration, creation and lookup.
 */
#include "engine/scene/Registry.h"

#include <map>

#include "engine/core/Log.h"

namespace engine {

namespace {
// The table is built on first use because PW_REGISTER_COMPONENT calls Register during static
// initialisation, whose order across source files is not fixed. std::less<> allows lookup by
// string_view without building a string.
std::map<std::string, ComponentRegistry::Factory, std::less<>>& Table() {
  static std::map<std::string, ComponentRegistry::Factory, std::less<>> t;
  return t;
}
}  // namespace

bool ComponentRegistry::Register(const char* name, Factory factory) {
  // emplace keeps the first factory when a name is taken; a different second one is only logged.
  auto [it, inserted] = Table().emplace(name, factory);
  if (!inserted && it->second != factory) Log::Error(std::string("component type registered twice: ") + name);
  return true;
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) {
  auto it = Table().find(name);
  if (it == Table().end()) return nullptr;
  return it->second();
}

bool ComponentRegistry::Has(std::string_view name) { return Table().count(name) != 0; }

std::vector<std::string> ComponentRegistry::Names() {
  std::vector<std::string> out;
  for (auto& [n, f] : Table()) out.push_back(n);
  return out;
}

}  // namespace engine
