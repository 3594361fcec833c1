/*
 * Parses a class file just far enough to give a ClassFile its name, its super class's name and
 * each method's name, descriptor and access flags. A Reader walks the bytes in the order the
 * format lays them out, constant pool first, because every name is only an index into that pool;
 * everything else, attributes and code included, is skipped by its length. Any overrun, unknown
 * constant tag, bad index or trailing byte throws, and readClassFile turns the throw into false
 * and a message.
 */
#include "class_file.h"

#include <stdexcept>

namespace {

// The tags this reader knows; the skip widths in readConstantPool follow from each tag's fixed
// entry size.
enum ConstantTag : std::uint8_t {
  kUtf8 = 1,
  kInteger = 3,
  kFloat = 4,
  kLong = 5,
  kDouble = 6,
  kClass = 7,
  kString = 8,
  kFieldRef = 9,
  kMethodRef = 10,
  kInterfaceMethodRef = 11,
  kNameAndType = 12,
  kMethodHandle = 15,
  kMethodType = 16,
  kDynamic = 17,
  kInvokeDynamic = 18,
  kModule = 19,
  kPackage = 20,
};

// Big-endian reads that throw past the end.
class Reader {
 public:
  Reader(const unsigned char* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

  // Reads width bytes, most significant first. at_ never passes size_, so size_ - at_ cannot wrap;
  // bytes 0x01 0x02 with width 2 give 0x0102.
  std::uint32_t u(int width) {
    if (size_ - at_ < static_cast<std::size_t>(width)) throw std::runtime_error("truncated");
    std::uint32_t value = 0;
    for (int i = 0; i < width; ++i) value = value << 8 | bytes_[at_++];
    return value;
  }
  std::uint16_t u2() { return static_cast<std::uint16_t>(u(2)); }
  void skip(std::size_t count) {
    if (size_ - at_ < count) throw std::runtime_error("truncated");
    at_ += count;
  }
  // skip checks and advances first, so the copy starts count bytes back from the new position.
  std::string text(std::size_t count) {
    skip(count);
    return std::string(reinterpret_cast<const char*>(bytes_ + at_ - count), count);
  }
  bool atEnd() const { return at_ == size_; }

 private:
  const unsigned char* bytes_;
  std::size_t size_;
  std::size_t at_ = 0;
};

struct Constant {
  std::uint8_t tag = 0;
  std::string utf8;        // kUtf8
  std::uint16_t name = 0;  // kClass: index of its name
};

// Entry 0 stays empty with tag 0, so utf8At and classNameAt reject index 0; a count of 0 or 1
// reads no entries. Only UTF-8 text and class name indices are kept, everything else is skipped by
// width.
std::vector<Constant> readConstantPool(Reader& in) {
  const std::uint16_t count = in.u2();
  std::vector<Constant> pool(count);
  for (std::uint16_t i = 1; i < count; ++i) {
    Constant& constant = pool[i];
    constant.tag = static_cast<std::uint8_t>(in.u(1));
    switch (constant.tag) {
      case kUtf8:
        constant.utf8 = in.text(in.u2());
        break;
      case kClass:
        constant.name = in.u2();
        break;
      case kModule:
      case kPackage:
      case kString:
      case kMethodType:
        in.skip(2);
        break;
      case kMethodHandle:
        in.skip(3);
        break;
      case kInteger:
      case kFloat:
      case kFieldRef:
      case kMethodRef:
      case kInterfaceMethodRef:
      case kNameAndType:
      case kDynamic:
      case kInvokeDynamic:
        in.skip(4);
        break;
      case kLong:
      case kDouble:
        in.skip(8);
        // The index skipped over stays tag 0, so it is never a valid UTF-8 or class entry.
        ++i;  // takes two entries
        break;
      default:
        throw std::runtime_error("unknown constant tag " + std::to_string(constant.tag));
    }
  }
  return pool;
}

const std::string& utf8At(const std::vector<Constant>& pool, std::uint16_t index) {
  if (index == 0 || index >= pool.size() || pool[index].tag != kUtf8) {
    throw std::runtime_error("constant " + std::to_string(index) + " is no UTF-8 entry");
  }
  return pool[index].utf8;
}

std::string classNameAt(const std::vector<Constant>& pool, std::uint16_t index) {
  if (index == 0) return "";  // java/lang/Object's super class
  if (index >= pool.size() || pool[index].tag != kClass) {
    throw std::runtime_error("constant " + std::to_string(index) + " is no class entry");
  }
  return utf8At(pool, pool[index].name);
}

// Each attribute is a 2-byte name index and a 4-byte length followed by that many bytes.
void skipAttributes(Reader& in) {
  for (std::uint16_t n = in.u2(); n > 0; --n) {
    in.skip(2);
    in.skip(in.u(4));
  }
}

ClassFile read(Reader& in) {
  if (in.u(4) != 0xCAFEBABE) throw std::runtime_error("no class file magic");
  in.skip(4);  // version
  const std::vector<Constant> pool = readConstantPool(in);
  ClassFile file;
  in.skip(2);  // access flags
  // This class and its super class, each a class constant that names a UTF-8 entry.
  file.name = classNameAt(pool, in.u2());
  file.superName = classNameAt(pool, in.u2());
  in.skip(2u * in.u2());  // interfaces
  // Fields are skipped whole: three 2-byte values, then their attributes.
  for (std::uint16_t n = in.u2(); n > 0; --n) {
    in.skip(6);  // access, name, descriptor
    skipAttributes(in);
  }
  // Methods are kept in file order, each with its names resolved from the pool.
  for (std::uint16_t n = in.u2(); n > 0; --n) {
    ClassMethod method;
    method.accessFlags = in.u2();
    method.name = utf8At(pool, in.u2());
    method.descriptor = utf8At(pool, in.u2());
    skipAttributes(in);
    file.methods.push_back(method);
  }
  skipAttributes(in);
  if (!in.atEnd()) throw std::runtime_error("bytes after the class's last attribute");
  return file;
}

}  // namespace

// The first method in file order whose name and descriptor both match; the pointer stays valid
// while methods is not changed.
const ClassMethod* ClassFile::method(const std::string& methodName, const std::string& desc) const {
  for (const ClassMethod& m : methods) {
    if (m.name == methodName && m.descriptor == desc) return &m;
  }
  return nullptr;
}

// *result is written only when the whole file reads; on failure it is left as it was and only
// *error changes.
bool readClassFile(const unsigned char* bytes, std::size_t size, ClassFile* result,
                   std::string* error) {
  if (bytes == nullptr) {
    *error = "no bytes";
    return false;
  }
  try {
    Reader in(bytes, size);
    *result = read(in);
    return true;
  } catch (const std::exception& e) {
    *error = e.what();
    return false;
  }
}
