// What a Java VM learns from a class file before it will bind or call
// anything in it: the class's name and its methods. Just enough of the
// format for that; the code itself is never looked at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ClassMethod {
  std::string name;
  std::string descriptor;
  std::uint16_t accessFlags;
  bool isStatic() const { return (accessFlags & 0x0008) != 0; }
  bool isNative() const { return (accessFlags & 0x0100) != 0; }
};

struct ClassFile {
  std::string name;  // internal form: a/b/C
  std::string superName;
  std::vector<ClassMethod> methods;

  // The method of that name and descriptor; null when the class has none.
  const ClassMethod* method(const std::string& methodName, const std::string& desc) const;
};

// False (and *error says why) for anything that is not a whole, well-formed
// class file.
bool readClassFile(const unsigned char* bytes, std::size_t size, ClassFile* result,
                   std::string* error);
