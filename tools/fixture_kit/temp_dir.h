// A unique temporary folder for one test, removed with everything in it when the object goes away.
#pragma once

#include <string>

namespace kit {

class TempDir {
public:
    // Creates a fresh folder below KEST_TEST_TMP (set by the test runner) or the system's temporary folder.
    explicit TempDir(const std::string& label = "kest");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // path() + "/" + relative
    std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

private:
    std::string path_;
};

// Sets an environment variable for the lifetime of the object and restores the previous state afterwards.
// Scopes of one name are expected to end in the reverse order of their start.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value); // value nullptr: unset it
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    friend void set_process_env(const char* name, const char* value);

    std::string name_;
    bool had_;
    std::string old_;
};

// Sets an environment variable for the rest of the process. While ScopedEnv objects of the same name are alive, the
// variable keeps their value, and the value set here is the one the oldest of them restores when it ends: a test
// fixture's own variable is neither overwritten nor, when the fixture ends, taken away from the later tests.
void set_process_env(const char* name, const char* value);

// Changes the current folder for the lifetime of the object.
class ScopedCwd {
public:
    explicit ScopedCwd(const std::string& path);
    ~ScopedCwd();
    ScopedCwd(const ScopedCwd&) = delete;
    ScopedCwd& operator=(const ScopedCwd&) = delete;

private:
    std::string old_;
};

} // namespace kit
