/*
 * Gives tests temporary folders and scoped changes of environment variables and the working
 * directory, each undone by a destructor. Live environment scopes are listed in a shared vector so
 * that set_process_env() can change the value a scope will restore. That list has no lock, unlike
 * the atomic folder counter.
 */
#include "tools/fixture_kit/temp_dir.h"

#include "platform/env.h"
#include "platform/fs.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace kit {

namespace {
// Counts folders made by this process, so that names stay unique within it.
std::atomic<unsigned> counter { 0 };
// The ScopedEnv objects alive, oldest first.
std::vector<ScopedEnv*> live_scopes;

std::string temp_root()
{
    if (auto root = platform::env_get("KEST_TEST_TMP"); root && !root->empty())
        return *root;
    for (const char* name : { "TMPDIR", "TEMP", "TMP" })
        if (auto root = platform::env_get(name); root && !root->empty())
            return *root;
    return "/tmp";
}
} // namespace

TempDir::TempDir(const std::string& label)
{
    std::string root = temp_root();
    platform::make_dirs(root);
    auto stamp = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    // The counter advances on every attempt, so a retry uses a new name. A root that could not be
    // created shows up here, as a hundred failures and then the exception.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate
            = root + "/" + label + "-" + std::to_string(stamp % 1000000007ULL) + "-" + std::to_string(counter++);
        if (!platform::dir_exists(candidate) && platform::make_dir(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("could not create a temporary folder below " + root);
}

TempDir::~TempDir()
{
    if (!path_.empty() && std::getenv("KEST_KEEP_TEMP") == nullptr)
        platform::remove_tree(path_);
}

ScopedEnv::ScopedEnv(const char* name, const char* value)
    : name_(name)
{
    auto old = platform::env_get(name);
    had_ = old.has_value();
    if (had_)
        old_ = *old;
    // The old value has to be saved before this call replaces it.
    platform::env_set(name, value);
    live_scopes.push_back(this);
}

ScopedEnv::~ScopedEnv()
{
    std::erase(live_scopes, this);
    // Passes null when the variable was not set before.
    platform::env_set(name_.c_str(), had_ ? old_.c_str() : nullptr);
}

// Under a live scope for the name, only the saved value changes, so the new one shows once that
// scope ends. With nested scopes the oldest is updated, as it normally restores last.
void set_process_env(const char* name, const char* value)
{
    for (ScopedEnv* scope : live_scopes) {
        if (scope->name_ == name) {
            scope->had_ = value != nullptr;
            scope->old_ = value != nullptr ? value : "";
            return;
        }
    }
    platform::env_set(name, value);
}

ScopedCwd::ScopedCwd(const std::string& path)
    : old_(platform::current_dir())
{
    if (!platform::set_current_dir(path))
        throw std::runtime_error("could not change to " + path);
}

ScopedCwd::~ScopedCwd()
{
    platform::set_current_dir(old_);
}

} // namespace kit
