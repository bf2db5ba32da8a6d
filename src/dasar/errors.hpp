// The one error hierarchy of Kavreno. A UserError carries a finished English
// sentence shown unchanged; the other kinds mark internal faults callers may catch.
#pragma once

#include <stdexcept>
#include <string>

namespace kavreno {

// Base of every error this program raises on purpose.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A failure the user can act on; what() is the sentence to show, word for word.
class UserError : public Error {
public:
    using Error::Error;
};

// A record or map lacks a key that a reader requires.
class KeyError : public Error {
public:
    using Error::Error;
};

// A value has the wrong type for what reads it.
class TypeError : public Error {
public:
    using Error::Error;
};

// A value lacks the operation applied to it (a record operation on a list, text or
// null). It is a kind of wrong type, so callers catching TypeError catch it too.
class AttributeError : public TypeError {
public:
    using TypeError::TypeError;
};

// An index outside a list (for example an empty polyline).
class IndexError : public Error {
public:
    using Error::Error;
};

// A division by zero where a result has no meaning.
class ZeroDivisionError : public Error {
public:
    using Error::Error;
};

// An arithmetic domain fault: NaN or infinity where a count is needed, a
// value outside an integer range.
class ArithmeticError : public Error {
public:
    using Error::Error;
};

// An operating-system failure, with the kind of its errno.
class OsError : public Error {
public:
    enum class Kind { NotFound, AccessDenied, Other };
    OsError(Kind kind, int errnum, const std::string& what)
        : Error(what), kind_(kind), errnum_(errnum) {}
    Kind kind() const noexcept { return kind_; }
    int errnum() const noexcept { return errnum_; }

private:
    Kind kind_;
    int errnum_;
};

// The geometry library refused an input or failed.
class GeometryError : public Error {
public:
    using Error::Error;
};

// What a user is told of a GeometryError. Its own text names the library's call and
// repeats the library's words, which speak of the library's classes and not of the
// user's points: that text is for the log only.
inline constexpr const char* KALIMAT_GEOMETRI =
    "The geometry of the section could not be built: a point is not a finite number or lies too far out to be "
    "measured, or a line or polygon is not a valid shape.";

// What a user is told of a fault no check foresaw, whose own text would mean nothing to them.
inline constexpr const char* KALIMAT_GALAT_DALAM =
    "The command could not be completed because of an internal fault.";

}  // namespace kavreno
