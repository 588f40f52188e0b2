#pragma once
// One program per program folder: a lock on the file corvane.lock in the
// folder, held for as long as the program runs.  The lock belongs to the open
// file, not to its name: the system lets it go when the process ends however
// it ends (a kill, a crash), so a lock file left by a killed program is simply
// taken over by the next one.  The file itself stays; it holds the process id
// of its holder, for people who look.
#include <QString>

class TProgramLock {
public:
    static constexpr char FileName[] = "corvane.lock";

    TProgramLock() = default;
    ~TProgramLock();
    TProgramLock(const TProgramLock&) = delete;
    TProgramLock& operator=(const TProgramLock&) = delete;

    enum class TResult {
        Locked,    // this process holds the folder now
        Busy,      // another process holds it
        Unlockable // the lock file cannot be made or opened (see Error)
    };
    // Tries to take Folder's lock without waiting.  A folder whose lock file
    // cannot be created (a read-only folder) is Unlockable; one whose lock
    // file exists but cannot be written is still locked, for reading.
    TResult Acquire(const QString& Folder);
    // Lets the lock go (also done by the destructor).  RemoveOwnFile: a lock
    // file this Acquire created is removed too, for a program that ends
    // before doing anything and is to leave the folder as it found it.
    void Release(bool RemoveOwnFile = false);
    bool Held() const { return FHandle >= 0; }
    // Why the last Acquire gave Unlockable.
    const QString& Error() const { return FError; }

private:
    int FHandle = -1;
    QByteArray FCreatedPath; // the lock file, when this Acquire created it
    QString FError;
};
