#pragma once
#include <exception>

namespace tokoroya::shell {

// Stands for an escaping object that is no std::exception; the error box
// shows it with an empty message.
class UnknownException : public std::exception {
public:
    const char* what() const noexcept override { return ""; }
};

} // namespace tokoroya::shell
