// The desktop as a JSON document, written and read with RapidJSON. Each record's fields are
// one table that both directions walk.
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <span>
#include <string_view>

#include "app/DesktopData.h"
#include "app/PropertyReaders.h"
#include "app/Records.h"
#include "ui/sysutils.h"

namespace DesktopData {
namespace {

// Written by ToJson and required by FromJson, so changing it makes documents already written
// unreadable.
constexpr const char* kFormat = "kestrova-desktop";
constexpr std::uint32_t kVersion = 1;

// One field of a record of type T, found by its member pointer: a number (signed or not), a
// flag, a text, a rectangle, or a fixed-size text of the record's.
enum class Kind : unsigned char { number, integer, flag, text, rect, chars };
// The kind tells which union member is set, and only that one may be read. The functions below set
// the two together, so a table entry cannot pair a kind with a member of another type.
template <class T>
struct Field {
  const char* name;
  Kind kind;
  union {
    std::uint32_t T::*number;
    std::int32_t T::*integer;
    bool T::*flag;
    std::string T::*text;
    os::Rect T::*rect;
    // A member pointer to an array has the array's length in its type, so arrays of different
    // lengths could not share one. A function that returns the first character can serve them all.
    char* (*chars)(T&);
  };
  unsigned size = 0;  // of a fixed-size text
};

template <class T> constexpr Field<T> Number(const char* n, std::uint32_t T::*m) { return {n, Kind::number, {.number = m}}; }
template <class T> constexpr Field<T> Integer(const char* n, std::int32_t T::*m) { return {n, Kind::integer, {.integer = m}}; }
template <class T> constexpr Field<T> Flag(const char* n, bool T::*m) { return {n, Kind::flag, {.flag = m}}; }
template <class T> constexpr Field<T> Text(const char* n, std::string T::*m) { return {n, Kind::text, {.text = m}}; }
template <class T> constexpr Field<T> Rect(const char* n, os::Rect T::*m) { return {n, Kind::rect, {.rect = m}}; }
// The size is given separately because the pointer to the first character no longer carries it.
template <class T> constexpr Field<T> Chars(const char* n, char* (*m)(T&), unsigned size) { return {n, Kind::chars, {.chars = m}, size}; }

// Where a field's value is in the record: the code for each kind of value is written once,
// for every type of record.
template <class T>
void* Address(T& record, const Field<T>& f) {
  // The type is lost in the pointer returned, so whoever uses it must cast by the same kind, as
  // PutValue and ReadValue do.
  switch (f.kind) {
    case Kind::number: return &(record.*f.number);
    case Kind::integer: return &(record.*f.integer);
    case Kind::flag: return &(record.*f.flag);
    case Kind::text: return &(record.*f.text);
    case Kind::rect: return &(record.*f.rect);
    case Kind::chars: break;
  }
  return f.chars(record);
}

char* ExeFile(os::ProcessEntry32& p) { return p.szExeFile; }
char* ModuleName(os::ModuleEntry32& m) { return m.szModule; }
char* ModulePath(os::ModuleEntry32& m) { return m.szExePath; }

using W = WindowData;
using P = os::ProcessEntry32;
using M = os::ModuleEntry32;
using R = os::Rect;
// Before "text": after it, the styles' names are written, then these, then the children.
const Field<W> kWindowHead[] = {Number("handle", &W::handle), Text("nodeText", &W::nodeText),
                                Text("title", &W::title), Text("class", &W::className)};
// The order here is the order in the document, while reading looks members up by name. Each entry
// is required on reading, so a new one makes documents written without it fail.
const Field<W> kWindowTail[] = {
    Number("processId", &W::processId), Number("threadId", &W::threadId),
    Number("style", &W::style),         Number("exStyle", &W::exStyle),
    Number("controlId", &W::id),        Rect("windowRect", &W::window),
    Rect("clientRect", &W::client),     Number("owner", &W::owner),
    Flag("visible", &W::visible),       Flag("enabled", &W::enabled),
    Flag("minimized", &W::minimized),   Flag("maximized", &W::maximized),
    Flag("unicode", &W::unicode),
};
const Field<P> kProcess[] = {
    Number("dwSize", &P::dwSize),
    Number("cntUsage", &P::cntUsage),
    Number("th32ProcessID", &P::th32ProcessID),
    Number("th32DefaultHeapID", &P::th32DefaultHeapID),
    Number("th32ModuleID", &P::th32ModuleID),
    Number("cntThreads", &P::cntThreads),
    Number("th32ParentProcessID", &P::th32ParentProcessID),
    Integer("pcPriClassBase", &P::pcPriClassBase),
    Number("dwFlags", &P::dwFlags),
    Chars("szExeFile", ExeFile, sizeof(P::szExeFile)),
};
const Field<M> kModule[] = {
    Number("dwSize", &M::dwSize),
    Number("th32ModuleID", &M::th32ModuleID),
    Number("th32ProcessID", &M::th32ProcessID),
    Number("GlblcntUsage", &M::GlblcntUsage),
    Number("ProccntUsage", &M::ProccntUsage),
    Number("modBaseAddr", &M::modBaseAddr),
    Number("modBaseSize", &M::modBaseSize),
    Number("hModule", &M::hModule),
    Chars("szModule", ModuleName, sizeof(M::szModule)),
    Chars("szExePath", ModulePath, sizeof(M::szExePath)),
};
const Field<R> kRect[] = {Integer("left", &R::left), Integer("top", &R::top),
                          Integer("right", &R::right), Integer("bottom", &R::bottom)};

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// The length is passed along, so a text with a zero character inside is written whole.
void String(Writer& w, std::string_view text) {
  w.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}
void Put(Writer& w, const char* key, std::string_view text) {
  w.Key(key);
  String(w, text);
}

// Declared ahead because PutValue and PutFields call each other: a rectangle is a value with
// fields of its own. It goes one level deep, as kRect holds only integers.
template <class T>
void PutFields(Writer& w, const T& record, std::span<const Field<T>> fields);

void PutValue(Writer& w, Kind kind, void* at, unsigned size) {
  switch (kind) {
    case Kind::number: w.Uint(*static_cast<std::uint32_t*>(at)); break;
    case Kind::integer: w.Int(*static_cast<std::int32_t*>(at)); break;
    case Kind::flag: w.Bool(*static_cast<bool*>(at)); break;
    case Kind::text: String(w, *static_cast<std::string*>(at)); break;
    case Kind::rect:
      w.StartObject();
      PutFields<R>(w, *static_cast<R*>(at), kRect);
      w.EndObject();
      break;
    case Kind::chars: {
      const char* chars = static_cast<const char*>(at);
      // The count stops at the array's end even if no zero character ends the text.
      w.String(chars, static_cast<rapidjson::SizeType>(strnlen(chars, size)));
      break;
    }
  }
}

template <class T>
void PutFields(Writer& w, const T& record, std::span<const Field<T>> fields) {
  for (const Field<T>& f : fields) {
    w.Key(f.name);
    // The tables name members to change too, for the reading; nothing here changes them.
    PutValue(w, f.kind, Address(const_cast<T&>(record), f), f.size);
  }
}

// Writes the window and then its children by calling itself, so the nesting in the document is the
// tree's.
void PutWindow(Writer& w, const WindowData& d) {
  w.StartObject();
  PutFields<W>(w, d, kWindowHead);
  w.Key("text");
  // Null keeps a window that did not answer apart from one whose text is empty; the reading
  // restores the same difference.
  if (d.text) String(w, *d.text);
  else w.Null();
  // The names are derived from the style numbers for whoever reads the document. The reading takes
  // the numbers from the tail's fields and ignores these two members.
  Put(w, "styleNames", KestrovaUnit::StyleNames(d.style));
  Put(w, "exStyleNames", KestrovaUnit::ExStyleNames(d.exStyle));
  PutFields<W>(w, d, kWindowTail);
  w.Key("children");
  w.StartArray();
  for (const WindowData& child : d.children) PutWindow(w, child);
  w.EndArray();
  w.EndObject();
}

// Numbers are read as their text (RapidJSON's own conversion brings floating point).
template <class Number>
bool ToNumber(const rapidjson::Value& v, Number& out) {
  // FromJson parses with numbers kept as strings, so a number arrives here as a string, and 5 and
  // "5" are read alike.
  if (!v.IsString()) return false;
  const char* end = v.GetString() + v.GetStringLength();
  auto [stop, error] = std::from_chars(v.GetString(), end, out);
  // The whole text must be used up and the value must fit: 12 passes, 1.5 stops at the dot, and
  // 4294967296 is out of range for 32 bits. A minus sign fails for an unsigned number.
  return error == std::errc{} && stop == end;
}

// The reading fails at the first member missing or of the wrong kind, and says which.
class Reader {
 public:
  // The caller's string is held by reference, must outlive the reader and has to start empty,
  // since Fail writes only into an empty one.
  explicit Reader(std::string& error) : error_(error) {}

  // The value must already be known to be an object, as RapidJSON requires for a lookup; Fields
  // and FromJson check that before they come here.
  const rapidjson::Value* Member(const rapidjson::Value& object, const char* name) {
    auto it = object.FindMember(name);
    if (it != object.MemberEnd()) return &it->value;
    Fail(name);
    return nullptr;
  }
  // Returns false so that a caller can fail in one statement. The innermost name wins: when "left"
  // is missing in "windowRect", the later call with "windowRect" changes nothing.
  bool Fail(const char* name) {
    if (error_.empty())
      error_.append("\"").append(name).append("\" is missing or of the wrong kind");
    return false;
  }

  template <class T>
  bool Fields(const rapidjson::Value& object, T& record, std::span<const Field<T>> fields) {
    if (!object.IsObject()) return Fail("a record");
    for (const Field<T>& f : fields) {
      const rapidjson::Value* v = Member(object, f.name);
      if (!v) return false;
      if (!ReadValue(*v, f.kind, Address(record, f), f.size)) return Fail(f.name);
    }
    return true;
  }

  // The pointer must lead to the type the kind names. A false return sets no message for most
  // kinds; Fields then reports the field's name.
  bool ReadValue(const rapidjson::Value& v, Kind kind, void* at, unsigned size) {
    switch (kind) {
      case Kind::number: return ToNumber(v, *static_cast<std::uint32_t*>(at));
      case Kind::integer: return ToNumber(v, *static_cast<std::int32_t*>(at));
      case Kind::flag:
        if (!v.IsBool()) return false;
        *static_cast<bool*>(at) = v.GetBool();
        return true;
      case Kind::text:
        if (!v.IsString()) return false;
        *static_cast<std::string*>(at) = Text(v);
        return true;
      case Kind::rect: return Fields<R>(v, *static_cast<R*>(at), kRect);
      case Kind::chars: break;
    }
    if (!v.IsString()) return false;
    char* chars = static_cast<char*>(at);
    // Clearing first leaves zeros after a short text, and copying at most size - 1 bytes keeps the
    // last one zero. With a size of 4, "abcdef" becomes "abc" and a zero: a longer text is cut,
    // not refused.
    std::memset(chars, 0, size);
    std::memcpy(chars, v.GetString(), std::min<std::size_t>(v.GetStringLength(), size - 1));
    return true;
  }

  // Fields comes first because it also checks that the value is an object, which the lookups after
  // it depend on.
  bool Window(const rapidjson::Value& object, WindowData& d) {
    if (!Fields<W>(object, d, kWindowHead) || !Fields<W>(object, d, kWindowTail)) return false;
    const rapidjson::Value* text = Member(object, "text");  // null: the program did not answer
    const rapidjson::Value* children = text ? Member(object, "children") : nullptr;
    if (!children) return false;
    if (text->IsString()) d.text = Text(*text);
    else if (!text->IsNull()) return Fail("text");
    // List calls Window again for each child, so the whole subtree is read before this returns,
    // and one bad descendant fails them all.
    return List(*children, "children", d.children, &Reader::Window);
  }
  bool Process(const rapidjson::Value& object, P& p) { return Fields<P>(object, p, kProcess); }
  bool Module(const rapidjson::Value& object, M& m) { return Fields<M>(object, m, kModule); }

  template <class T>
  bool List(const rapidjson::Value& array, const char* name, std::vector<T>& out,
            bool (Reader::*read)(const rapidjson::Value&, T&)) {
    if (!array.IsArray()) return Fail(name);
    // Sized once before any element is read, so the references handed to the read function stay
    // good. On failure the later elements are left at their defaults, and FromJson drops the whole
    // desktop.
    out.resize(array.Size());
    for (rapidjson::SizeType i = 0; i < array.Size(); ++i) {
      if (!(this->*read)(array[i], out[i])) return false;
    }
    return true;
  }

 private:
  static std::string Text(const rapidjson::Value& v) {  // a string's
    return std::string(v.GetString(), v.GetStringLength());
  }

  std::string& error_;
};

}  // namespace

// The three arrays are written even when empty, because FromJson requires each of them.
std::string ToJson(const Desktop& desktop) {
  rapidjson::StringBuffer buffer;
  Writer w(buffer);
  w.StartObject();
  Put(w, "format", kFormat);
  w.Key("version");
  w.Uint(kVersion);
  Put(w, "taken", desktop.taken);
  w.Key("windows");
  w.StartArray();
  for (const WindowData& window : desktop.windows) PutWindow(w, window);
  w.EndArray();
  w.Key("processes");
  w.StartArray();
  for (const P& p : desktop.processes) {
    w.StartObject();
    PutFields<P>(w, p, kProcess);
    // Derived from szExeFile for whoever reads the document; kProcess has no such field, so the
    // reading ignores it.
    Put(w, "executable", KestrovaUnit::FileNamePart(KestrovaUnit::FieldText(p.szExeFile)));
    w.EndObject();
  }
  w.EndArray();
  w.Key("modules");
  w.StartArray();
  for (const M& m : desktop.modules) {
    w.StartObject();
    PutFields<M>(w, m, kModule);
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
  // Put straight into the buffer once the writer has closed the document; white space after the
  // end is still valid JSON for the parser.
  buffer.Put('\n');
  return std::string(buffer.GetString(), buffer.GetSize());
}

std::optional<Desktop> FromJson(const std::string& json, std::string& error) {
  // A message left from an earlier call would otherwise stop Fail from recording the new one.
  error.clear();
  rapidjson::Document document;
  // This flag is what ToNumber relies on: without it numbers would not arrive as strings, and each
  // numeric field would be refused.
  document.Parse<rapidjson::kParseNumbersAsStringsFlag>(json.data(), json.size());
  if (document.HasParseError()) {
    error = "not JSON (at byte ";
    error.append(ui::UIntToStr(static_cast<std::uint32_t>(document.GetErrorOffset()))) += ')';
    return std::nullopt;
  }
  Reader reader(error);
  if (!document.IsObject()) {
    // Valid JSON that is not an object, such as [] or 5, is reported as lacking its "format".
    reader.Fail("format");
    return std::nullopt;
  }
  // The members are looked up in their order, and the error is the first member's missing
  // (Fail keeps the first) unless a wrong format or version, which are checked first, says
  // otherwise.
  const char* const names[] = {"format", "version", "taken", "windows", "processes", "modules"};
  const rapidjson::Value* v[std::size(names)];
  for (std::size_t i = 0; i < std::size(names); ++i) v[i] = reader.Member(document, names[i]);
  // The names are bound by position, so they must stand in the same order as the list above. A
  // member not found is a null pointer here.
  const auto [format, version, taken, windows, processes, modules] = v;
  if (!format) return std::nullopt;
  if (!format->IsString() || std::strcmp(format->GetString(), kFormat) != 0) {
    // Assigned rather than passed to Fail, so it replaces a message about a later member, such as
    // a missing "taken", that the lookups have already recorded.
    error = "not a desktop of this program (\"format\" is not \"";
    error.append(kFormat) += "\")";
    return std::nullopt;
  }
  if (!version) return std::nullopt;
  std::uint32_t number = 0;
  // The version must match exactly. As ToNumber takes whole numbers only, 1 is accepted and 1.0 is
  // not.
  if (!ToNumber(*version, number) || number != kVersion) {
    error = "a version this program does not read (it reads 1)";
    return std::nullopt;
  }
  // No message is set here: the lookup that found nothing has already recorded the first missing
  // name.
  if (!modules || !processes || !windows || !taken) return std::nullopt;
  if (!taken->IsString()) {
    reader.Fail("taken");
    return std::nullopt;
  }
  Desktop desktop;
  desktop.taken.assign(taken->GetString(), taken->GetStringLength());
  // The lists are read in turn and the first failure ends the reading. What was filled in so far
  // goes with the local desktop, so the caller gets a complete one or none.
  if (!reader.List(*windows, "windows", desktop.windows, &Reader::Window) ||
      !reader.List(*processes, "processes", desktop.processes, &Reader::Process) ||
      !reader.List(*modules, "modules", desktop.modules, &Reader::Module))
    return std::nullopt;
  return desktop;
}

}  // namespace DesktopData
