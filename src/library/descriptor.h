#pragma once
// A file descriptor closed when it goes out of scope.
#include <cerrno>
#include <unistd.h>

class TDescriptor {
public:
    explicit TDescriptor(int Fd) : Fd(Fd) {}
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    ~TDescriptor()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
    // Closes now and reports a failure (a delayed write error shows here).
    int Close()
    {
        const int result = ::close(Fd);
        Fd = -1;
        return result == 0 ? 0 : errno;
    }
    int Fd;
};
