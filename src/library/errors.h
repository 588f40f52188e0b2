#pragma once
// The two kinds of error the program raises: a general error carrying a
// message, and a failed consistency check naming the unit that checked.
#include <stdexcept>
#include <string>

class ECorvaneError : public std::runtime_error {
public:
    explicit ECorvaneError(const std::string& message) : std::runtime_error(message) {}
};

class EAssertionFailed : public ECorvaneError {
public:
    explicit EAssertionFailed(std::string unit, const std::string& message = "Assertion failure")
        : ECorvaneError(message), Unit(std::move(unit))
    {}
    std::string Unit; // e.g. "dijkstra\\uDijkstra"
};
