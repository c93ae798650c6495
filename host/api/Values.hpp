#pragma once
// Typed values of properties and the colours shared by attributes and elements.

#include <cstdint>
#include <string>
#include <vector>

#include "api/Guid.hpp"

namespace QV::Host {

// Colour channels as fractions 0..1.
struct Colour {
    double r = 0, g = 0, b = 0;
    friend bool operator==(const Colour&, const Colour&) = default;
};

enum class ValueType : std::uint8_t { Undefined = 0, Integer = 1, Real = 2, String = 3, Boolean = 4, Guid = 5 };

struct Value {
    ValueType type = ValueType::Undefined;
    std::int64_t integer = 0;
    double real = 0;
    std::string text;
    bool boolean = false;
    QV::Host::Guid guid;

    static Value ofInteger(std::int64_t v);
    static Value ofReal(double v);
    static Value ofText(std::string v);
    static Value ofBool(bool v);
    static Value ofGuid(QV::Host::Guid v);
    friend bool operator==(const Value&, const Value&) = default;
};

enum class ValueStatus : std::uint8_t { Normal = 0, Null = 1, UserUndefined = 2 };

// A property value: one entry for a single value or a single-choice enumeration (its key), any
// number for a list or a multi-choice enumeration.
struct PropertyValue {
    ValueStatus status = ValueStatus::Normal;
    std::vector<Value> values;
    friend bool operator==(const PropertyValue&, const PropertyValue&) = default;
};

// A parameter of a library part or of a placed object. Type codes: 1 integer, 2 length, 3 angle,
// 4 real, 8 line type, 9 fill, 10 pen colour, 11 pen, 12 string, 13 boolean, 14 separator,
// 15 title. Arrays have dimensions and their values in `numbers` or `texts`, row by row.
struct LibParam {
    std::string name;                   // up to 32 bytes
    std::int16_t type = 4;
    std::uint8_t flags = 0;             // 0x80 hidden
    std::string description;
    double number = 0;
    std::string text;
    std::int32_t dim1 = 0, dim2 = 0;
    std::vector<double> numbers;
    std::vector<std::string> texts;
    friend bool operator==(const LibParam&, const LibParam&) = default;
};

}  // namespace QV::Host
