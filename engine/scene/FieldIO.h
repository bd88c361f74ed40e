// FieldIO: the one field binder of components and records. A class lists its fields once,
//
//   void Fields(FieldIO& f) override { f("isLock", isLock); f("speed", speed); f("elementScew", elementScew); }
//
// and the same list reads a scene or template (JSON -> fields), writes a record
// (fields -> JSON) and copies a component when a template is cloned (the source's list puts
// each value on a FieldTape, the copy's list takes them off in the same order: no JSON).
//
// Field kinds:
//   bool, ints, floats, std::string, Vec2/Vec3/Color, enums (an int, or a name when the enum
//   has EnumNames), std::vector / std::array of any of these, anything nlohmann::json converts;
//   a struct with its own `void Fields(FieldIO&)` (a nested object);
//   references to scene objects: T* or Ref<T> where T is GameObject, Transform or a component
//   class, and vectors / arrays of them. In files a reference is "@ID" (or {"$ref": "ID"}) with
//   the "id" of an object of the same file; for a component type the object's first component
//   of that type is taken. References are resolved after the whole tree is built; in a clone,
//   references into the cloned tree point at the copies, others stay as they are;
//   assets: std::shared_ptr<T> where T has `static std::shared_ptr<T> LoadAsset(const std::string&)`
//   and `const std::string& assetPath() const`; written as the asset's path.
// Reading leaves a field unchanged when its key is absent; a value of the wrong type is reported
// with the file and JSON pointer and leaves the field unchanged. A whole number outside its
// field's range is reported and clamped to the range; a float field takes only finite values.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/scene/Object.h"

namespace engine {

class GameObject;
class Component;
class FieldIO;

// The values of one object's fields in the order its Fields lists them, taken by a capturing
// FieldIO and given to another object of the same type by an applying one. Object references
// are kept as the objects they point at; a field that holds a nested object or a container of
// references is walked element by element. One tape is reused for copy after copy.
class FieldTape {
 public:
  FieldTape() = default;
  ~FieldTape() { Clear(); }
  FieldTape(const FieldTape&) = delete;
  FieldTape& operator=(const FieldTape&) = delete;
  // Drops the values (their memory stays for the next copy).
  void Clear();

 private:
  friend class FieldIO;
  struct Item {
    const char* name;
    const void* type;  // TypeTag of the stored value
    void* value;
    void (*destroy)(void*);
  };
  template <class T>
  static const void* TypeTag() {
    static const char tag = 0;
    return &tag;
  }
  template <class T>
  void Push(const char* name, T&& v) {
    using V = std::decay_t<T>;
    static_assert(alignof(V) <= alignof(std::max_align_t));
    void* at = Allocate(sizeof(V), alignof(V));
    new (at) V(std::forward<T>(v));
    items_.push_back({name, TypeTag<V>(), at, [](void* p) { static_cast<V*>(p)->~V(); }});
  }
  // The next value when it is a `V` under `name`; null (the lists differ) otherwise.
  template <class V>
  V* Next(const char* name) {
    if (next_ >= items_.size()) return nullptr;
    const Item& it = items_[next_];
    if (it.type != TypeTag<V>() || (it.name != name && std::strcmp(it.name, name) != 0)) return nullptr;
    ++next_;
    return static_cast<V*>(it.value);
  }
  bool Consumed() const { return next_ == items_.size(); }
  void* Allocate(size_t size, size_t align);

  struct Block {
    std::unique_ptr<std::byte[]> bytes;
    size_t size;
  };
  std::vector<Item> items_;
  std::vector<Block> blocks_;
  size_t block_ = 0, used_ = 0, next_ = 0;
};

// Specialise to read and write an enum by name:
//   template <> struct EnumNames<TypeItem> { static constexpr std::pair<int, const char*> items[] = {{0, "Gold"}, ...};
//   };
template <class E>
struct EnumNames {
  static constexpr bool defined = false;
};

// The name EnumNames gives `e`, or its number when it has none.
template <class E>
std::string EnumName(E e) {
  if constexpr (EnumNames<E>::defined) {
    for (auto& [num, name] : EnumNames<E>::items)
      if (num == static_cast<int>(e)) return name;
  }
  return std::to_string(static_cast<int>(e));
}

namespace detail {
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};
template <class T>
struct RefTarget {
  using type = std::remove_pointer_t<T>;
};
template <class T>
struct RefTarget<Ref<T>> {
  using type = T;
};
template <class T>
concept ObjectPtr = std::is_pointer_v<T> && std::is_base_of_v<Object, std::remove_pointer_t<T>>;
template <class T>
concept ObjectRef = IsRef<T>::value;
template <class T>
concept HasFields = requires(T& t, FieldIO& f) {
  t.Fields(f);
};
template <class T>
struct IsSharedAsset : std::false_type {};
template <class T>
requires requires(const std::string& s, const T& t) {
  { T::LoadAsset(s) } -> std::convertible_to<std::shared_ptr<T>>;
  { t.assetPath() } -> std::convertible_to<std::string>;
}
struct IsSharedAsset<std::shared_ptr<T>> : std::true_type {
  using Target = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
  using Elem = T;
};
template <class T>
struct IsArray : std::false_type {};
template <class T, size_t N>
struct IsArray<std::array<T, N>> : std::true_type {
  using Elem = T;
};
template <class T>
concept RefLike = ObjectPtr<T> || ObjectRef<T>;
template <class T>
concept Callback = std::is_convertible_v<T, std::function<void()>> || requires {
  typename T::result_type;
};
// Copied through a tape element by element (references to remap, nested field lists), not
// assigned whole.
template <class T>
struct CallbackLike : std::bool_constant<Callback<T>> {};
template <class T, class A>
struct CallbackLike<std::vector<T, A>> : CallbackLike<T> {};
template <class T, size_t N>
struct CallbackLike<std::array<T, N>> : CallbackLike<T> {};
template <class T>
struct Walked : std::bool_constant<RefLike<T> || (HasFields<T> && !Callback<T>)> {};
template <class T, class A>
struct Walked<std::vector<T, A>> : Walked<T> {};
template <class T, size_t N>
struct Walked<std::array<T, N>> : Walked<T> {};
}  // namespace detail

class FieldIO {
 public:
  enum class Mode { Read, Write, Capture, Apply };

  // Reading from a JSON object. `where` is "file#/json/pointer" for diagnostics.
  static FieldIO Reader(const nlohmann::json& j, std::string where);
  // Writing into a JSON object (records, files).
  static FieldIO Writer(nlohmann::json& out);
  // Copying: a capturer puts the fields of the object it walks on `tape` (it writes, as a
  // writer does); an applier then gives them to another object of the same type (it reads).
  // The applier points references found in `remap` at their copies (others stay as they are)
  // and assigns them through `fixups`, which the caller runs once the whole copy exists.
  static FieldIO Capturer(FieldTape& tape);
  static FieldIO Applier(FieldTape& tape, const std::unordered_map<const Object*, Object*>* remap,
                         std::vector<std::function<void()>>* fixups);
  // Applying: every field met its own value and the tape is used up. False when the walked
  // object lists other fields than the captured one; it then holds what was applied so far.
  bool AppliedAll() const { return tapeOk_ && tape_ && tape_->Consumed(); }

  bool reading() const { return mode_ == Mode::Read || mode_ == Mode::Apply; }
  bool writing() const { return mode_ == Mode::Write || mode_ == Mode::Capture; }
  const std::string& where() const { return where_; }

  // Reference handling, set up by scene builders and the cloner.
  // Writing: when set, object pointers go to `ptrTable` and are written as {"$ptr": i}.
  std::vector<Object*>* ptrTable = nullptr;
  // Writing: assets go to `assetTable` as {"$asset": i} (clones share the same asset).
  std::vector<std::shared_ptr<void>>* assetTable = nullptr;
  // Writing: gives the file id of an object for "@ID" references (files).
  std::function<std::string(const Object*)> idOf;
  // Reading: turns a reference value ("@ID", {"$ref"}, {"$ptr"}) into the referenced object;
  // called later, after the tree is built.
  std::function<Object*(const nlohmann::json&)> resolve;
  // Reading and applying: references are collected here and applied by the builder (or the
  // cloner) once the tree exists.
  std::vector<std::function<void()>>* fixups = nullptr;

  template <class T>
  void operator()(const char* name, T& value) {
    if (mode_ == Mode::Capture) {
      CaptureValue(name, value);
      return;
    }
    if (mode_ == Mode::Apply) {
      if (tapeOk_) ApplyValue(name, value);
      return;
    }
    if (mode_ == Mode::Write) {
      nlohmann::json v;
      if (WriteValue(value, v)) (*out_)[name] = std::move(v);
      return;
    }
    auto it = in_->find(name);
    if (it == in_->end()) return;
    seen_.insert(name);
    ReadValue(*it, value, where_ + "/" + name);
  }

  // Keys of the object that no field consumed (reading only).
  std::vector<std::string> UnusedKeys(const std::vector<std::string>& ignore = {}) const;

 private:
  FieldIO() = default;
  Mode mode_ = Mode::Read;
  const nlohmann::json* in_ = nullptr;
  nlohmann::json* out_ = nullptr;
  std::string where_;
  std::unordered_set<std::string> seen_;
  FieldTape* tape_ = nullptr;
  const std::unordered_map<const Object*, Object*>* remap_ = nullptr;
  bool tapeOk_ = true;

  static void Report(const std::string& where, const std::string& expected);
  static void ReportClamped(const std::string& where, const std::string& value);

  // A whole number as an integral type: false when it lies outside the type's range, with
  // `out` set to the nearest end of the range.
  template <class I>
  static bool InRange(const nlohmann::json& j, I& out) {
    using L = std::numeric_limits<I>;
    if (j.is_number_unsigned()) {
      uint64_t u = j.get<uint64_t>();
      if (u > static_cast<uint64_t>(L::max())) {
        out = L::max();
        return false;
      }
      out = static_cast<I>(u);
      return true;
    }
    if (j.is_number_integer()) {
      int64_t i = j.get<int64_t>();
      if constexpr (std::is_unsigned_v<I>) {
        if (i < 0) {
          out = 0;
          return false;
        }
        if (static_cast<uint64_t>(i) > static_cast<uint64_t>(L::max())) {
          out = L::max();
          return false;
        }
      } else {
        if (i < static_cast<int64_t>(L::min()) || i > static_cast<int64_t>(L::max())) {
          out = i < 0 ? L::min() : L::max();
          return false;
        }
      }
      out = static_cast<I>(i);
      return true;
    }
    double d = j.get<double>();  // a whole number written with a fraction part or exponent
    if (d < static_cast<double>(L::min())) {
      out = L::min();
      return false;
    }
    if (d >= std::ldexp(1.0, L::digits)) {  // max + 1, exact as a double
      out = L::max();
      return false;
    }
    out = static_cast<I>(d);
    return true;
  }
  static bool IsRefValue(const nlohmann::json& v);

  FieldIO Nested(const nlohmann::json& j, const std::string& where) const {
    FieldIO f = Reader(j, where);
    f.resolve = resolve;
    f.fixups = fixups;
    return f;
  }
  FieldIO NestedWriter(nlohmann::json& out) const {
    FieldIO f = Writer(out);
    f.ptrTable = ptrTable;
    f.assetTable = assetTable;
    f.idOf = idOf;
    return f;
  }

  // ----- copying through a tape
  template <class T>
  void CaptureValue(const char* name, T& value) {
    if constexpr (detail::CallbackLike<T>::value) {
      // callbacks are not data
    } else if constexpr (detail::ObjectPtr<T>) {
      tape_->Push(name, static_cast<Object*>(value));
    } else if constexpr (detail::ObjectRef<T>) {
      tape_->Push(name, static_cast<Object*>(value.Get()));
    } else if constexpr ((detail::IsVector<T>::value || detail::IsArray<T>::value) && detail::Walked<T>::value) {
      tape_->Push(name, static_cast<size_t>(value.size()));
      for (auto& e : value) CaptureValue(name, e);
    } else if constexpr (detail::HasFields<T>) {
      tape_->Push(name, static_cast<const T*>(nullptr));  // marks the nested list
      value.Fields(*this);
    } else {
      tape_->Push(name, T(value));
    }
  }

  template <class T>
  void ApplyValue(const char* name, T& value) {
    if constexpr (detail::CallbackLike<T>::value) {
      return;  // callbacks are not data
    } else {
      using Stored = std::conditional_t<
          detail::RefLike<T>, Object*,
          std::conditional_t<(detail::IsVector<T>::value || detail::IsArray<T>::value) && detail::Walked<T>::value,
                             size_t, std::conditional_t<detail::HasFields<T>, const T*, T>>>;
      Stored* v = tape_->Next<Stored>(name);
      if (!v) {
        tapeOk_ = false;
        return;
      }
      if constexpr (detail::RefLike<T>) {
        ApplyRef(name, *v, value);
      } else if constexpr (detail::IsVector<T>::value && detail::Walked<T>::value) {
        using E = typename detail::IsVector<T>::Elem;
        if constexpr (detail::RefLike<E>) {
          value.assign(*v, E{});  // stable slots for the references
          for (auto& e : value) ApplyValue(name, e);
        } else {
          T out;
          out.resize(*v);
          for (auto& e : out) ApplyValue(name, e);
          value = std::move(out);
        }
      } else if constexpr (detail::IsArray<T>::value && detail::Walked<T>::value) {
        if (*v != value.size()) {
          tapeOk_ = false;
          return;
        }
        for (auto& e : value) ApplyValue(name, e);
      } else if constexpr (detail::HasFields<T>) {
        value.Fields(*this);
      } else {
        value = std::move(*v);
      }
    }
  }

  template <class T>
  void ApplyRef(const char* name, Object* source, T& value) {
    if (!source) {
      value = nullptr;
      return;
    }
    Object* o = source;
    if (remap_)
      if (auto it = remap_->find(source); it != remap_->end()) o = it->second;
    using Target = typename detail::RefTarget<T>::type;
    auto* t = static_cast<Target*>(ToObjectTarget<Target>(o));
    if (!t) {
      Report(std::string("copy/") + name, std::string("an object with a ") + typeid(Target).name());
      return;
    }
    if (!fixups) return;
    T* slot = &value;
    fixups->push_back([slot, t]() { *slot = t; });
  }

  // ----- writing
  template <class T>
  bool WriteValue(T& value, nlohmann::json& v) {
    if constexpr (detail::ObjectPtr<T>) {
      return WriteRef(static_cast<Object*>(value), v);
    } else if constexpr (detail::ObjectRef<T>) {
      return WriteRef(static_cast<Object*>(value.Get()), v);
    } else if constexpr (detail::IsSharedAsset<T>::value) {
      if (assetTable) {
        assetTable->push_back(std::static_pointer_cast<void>(value));
        v = {{"$asset", assetTable->size() - 1}};
      } else {
        v = value ? nlohmann::json(value->assetPath()) : nlohmann::json(nullptr);
      }
      return true;
    } else if constexpr (detail::IsVector<T>::value || detail::IsArray<T>::value) {
      using E = typename std::conditional_t<detail::IsVector<T>::value, detail::IsVector<T>, detail::IsArray<T>>::Elem;
      if constexpr (std::is_same_v<E, bool> && detail::IsVector<T>::value) {
        v = nlohmann::json::array();
        for (bool b : value) v.push_back(b);
      } else {
        v = nlohmann::json::array();
        for (auto& e : value) {
          nlohmann::json ev;
          WriteValue(const_cast<E&>(e), ev);
          v.push_back(std::move(ev));
        }
      }
      return true;
    } else if constexpr (std::is_enum_v<T>) {
      v = static_cast<int>(value);
      return true;
    } else if constexpr (std::is_convertible_v<T, std::function<void()>> || requires { typename T::result_type; }) {
      return false;  // callbacks are not data
    } else if constexpr (detail::HasFields<T>) {
      v = nlohmann::json::object();
      FieldIO sub = NestedWriter(v);
      value.Fields(sub);
      return true;
    } else {
      v = value;
      return true;
    }
  }
  bool WriteRef(Object* obj, nlohmann::json& v) {
    if (!obj) {
      v = nullptr;
      return true;
    }
    if (ptrTable) {
      ptrTable->push_back(obj);
      v = {{"$ptr", ptrTable->size() - 1}};
      return true;
    }
    if (idOf) {
      std::string id = idOf(obj);
      if (!id.empty()) {
        v = "@" + id;
        return true;
      }
    }
    v = nullptr;
    return true;
  }

  // ----- reading
  template <class T>
  static Object* ToObjectTarget(Object* o);

  template <class T>
  void ReadValue(const nlohmann::json& j, T& value, const std::string& where) {
    if constexpr (detail::ObjectPtr<T> || detail::ObjectRef<T>) {
      if (j.is_null()) {
        value = nullptr;
        return;
      }
      if (!IsRefValue(j)) {
        Report(where, "a reference \"@id\"");
        return;
      }
      if (!resolve || !fixups) return;
      auto res = resolve;
      T* slot = &value;
      nlohmann::json ref = j;
      std::string at = where;
      fixups->push_back([res, slot, ref, at]() {
        Object* o = res(ref);
        if (!o) {
          Report(at, "a reference to an object of this file");
          return;
        }
        using Target = typename detail::RefTarget<T>::type;
        Object* t = ToObjectTarget<Target>(o);
        if (!t) {
          Report(at, std::string("an object with a ") + typeid(Target).name());
          return;
        }
        *slot = static_cast<Target*>(t);
      });
    } else if constexpr (detail::IsSharedAsset<T>::value) {
      using A = typename detail::IsSharedAsset<T>::Target;
      if (j.is_null()) {
        value = nullptr;
      } else if (j.is_object() && j.contains("$asset") && assetTableIn_) {
        value = std::static_pointer_cast<A>((*assetTableIn_)[j["$asset"].get<size_t>()]);
      } else if (j.is_string()) {
        value = A::LoadAsset(j.get<std::string>());
      } else {
        Report(where, "an asset path");
      }
    } else if constexpr (detail::IsVector<T>::value) {
      using E = typename detail::IsVector<T>::Elem;
      if (!j.is_array()) {
        Report(where, "an array");
        return;
      }
      if constexpr (std::is_same_v<E, bool>) {
        value.assign(j.size(), false);
        for (size_t i = 0; i < j.size(); ++i) {
          bool b = false;
          ReadValue(j[i], b, where + "/" + std::to_string(i));
          value[i] = b;
        }
      } else if constexpr (detail::RefLike<E>) {
        // Resolved later: size the vector now so fixups can write into stable slots.
        value.assign(j.size(), E{});
        for (size_t i = 0; i < j.size(); ++i) ReadValue(j[i], value[i], where + "/" + std::to_string(i));
      } else {
        T out;
        out.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) ReadValue(j[i], out[i], where + "/" + std::to_string(i));
        value = std::move(out);
      }
    } else if constexpr (detail::IsArray<T>::value) {
      if (!j.is_array()) {
        Report(where, "an array");
        return;
      }
      for (size_t i = 0; i < value.size() && i < j.size(); ++i)
        ReadValue(j[i], value[i], where + "/" + std::to_string(i));
    } else if constexpr (std::is_enum_v<T>) {
      if (j.is_number_integer()) {
        int n = 0;
        if (!InRange(j, n)) {
          Report(where, "an enumeration value");
          return;
        }
        value = static_cast<T>(n);
      } else if (j.is_string()) {
        if constexpr (EnumNames<T>::defined) {
          for (auto& [num, nm] : EnumNames<T>::items)
            if (j.get<std::string>() == nm) {
              value = static_cast<T>(num);
              return;
            }
        }
        Report(where, "an enumeration value");
      } else {
        Report(where, "an enumeration value");
      }
    } else if constexpr (std::is_convertible_v<T, std::function<void()>> || requires { typename T::result_type; }) {
      // callbacks are not data
    } else if constexpr (detail::HasFields<T>) {
      if (!j.is_object()) {
        Report(where, "an object");
        return;
      }
      FieldIO sub = Nested(j, where);
      sub.assetTableIn_ = assetTableIn_;
      value.Fields(sub);
    } else if constexpr (std::is_same_v<T, bool>) {
      if (j.is_boolean())
        value = j.get<bool>();
      else if (j.is_number_unsigned())
        value = j.get<uint64_t>() != 0;
      else if (j.is_number_integer())
        value = j.get<int64_t>() != 0;
      else
        Report(where, "true or false");
    } else if constexpr (std::is_arithmetic_v<T>) {
      if (!j.is_number()) {
        Report(where, "a number");
        return;
      }
      if constexpr (std::is_integral_v<T>) {
        if (!j.is_number_integer()) {
          double d = j.get<double>();
          if (!std::isfinite(d) || d != std::trunc(d)) {
            Report(where, "a whole number");
            return;
          }
        }
        if (!InRange(j, value)) ReportClamped(where, std::to_string(value));
      } else {
        double d = j.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max())) {
          Report(where, "a finite number");
          return;
        }
        value = static_cast<T>(d);
      }
    } else if constexpr (std::is_same_v<T, std::string>) {
      if (!j.is_string()) {
        Report(where, "a string");
        return;
      }
      value = j.get<std::string>();
    } else {
      try {
        value = j.get<T>();
      } catch (const std::exception& e) {
        Report(where, e.what());
      }
    }
  }

 public:
  // Reading a clone: the asset table filled by the writer.
  const std::vector<std::shared_ptr<void>>* assetTableIn_ = nullptr;
};

}  // namespace engine

#include "engine/scene/GameObject.h"

namespace engine {
template <class T>
Object* FieldIO::ToObjectTarget(Object* o) {
  if constexpr (std::is_same_v<T, GameObject>) {
    if (auto* go = dynamic_cast<GameObject*>(o)) return go;
    if (auto* c = dynamic_cast<Component*>(o)) return c->gameObject();
    return nullptr;
  } else {
    if (auto* t = dynamic_cast<T*>(o)) return t;
    GameObject* go = dynamic_cast<GameObject*>(o);
    if (!go)
      if (auto* c = dynamic_cast<Component*>(o)) go = c->gameObject();
    if (!go) return nullptr;
    if constexpr (std::is_same_v<T, Transform>) return go->transform();
    return go->GetComponent<T>();
  }
}
}  // namespace engine
