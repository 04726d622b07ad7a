// The updater's check and apply modes against a loopback HTTPS feed of the test's own: a certificate authority made
// by the test (openssl) is the only one trusted, every feed host reaches a server on a loopback port, and the
// server's answers are set per case. Linux only: WinHTTP takes no test route.
#include "game/shell/runtime/pinned_values.h"
#include "platform/digest.h"
#include "platform/fs.h"
#include "setup_worker/launcher_update.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/temp_dir.h"
#include "tools/fixture_kit/zip_writer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace launcher_update_feed_test {
namespace {

using Json = nlohmann::json;

// The order matters to the flow the tests expect: the release query goes to the first host, the
// package link names the second and its redirect the third. No answer set here leads to the
// fourth, but the feed certificate names it too. A list of only two hosts is refused as invalid,
// as the last test shows.
const char* const kHosts = "api.feed.test web.feed.test objects.feed.test media.feed.test";
const char* const kRepository = "kest-port/korvath";
// The path repeats kRepository, which check() passes to the updater; if the two differ, the query
// finds no entry in the server's table and gets a 404.
const std::string kLatest = "/repos/kest-port/korvath/releases/latest";
const std::string kDownload = "/kest-port/korvath/releases/download/v2.75.0/KVTH-Windows-x64.zip";
// The query string is part of the target the server looks up, so a client that dropped "?sig=abc"
// when following the redirect would get a 404.
const std::string kBlob = "/blob/75?sig=abc";

struct Answer {
    int status;
    std::string body;
    // Sent as a Location header only when it is not empty.
    std::string location;
};

// The test's HTTPS server: one connection at a time on a thread, each answered from the table by its request
// target (404 when absent) and closed.
class FeedServer {
public:
    FeedServer(const std::string& cert, const std::string& key)
    {
        // A client that gives up in the middle of a reply closes its end, and the next write to
        // that socket would raise SIGPIPE and end the whole test program. Ignored, it turns into a
        // failed SSL_write, which respond() handles.
        std::signal(SIGPIPE, SIG_IGN);
        context_ = SSL_CTX_new(TLS_server_method());
        ready_ = context_ != nullptr && SSL_CTX_use_certificate_chain_file(context_, cert.c_str()) == 1
            && SSL_CTX_use_PrivateKey_file(context_, key.c_str(), SSL_FILETYPE_PEM) == 1;
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        // Zeroed, so the port is 0 and bind lets the system choose a free one; getsockname then
        // writes the chosen port back into the same structure for port_.
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ready_ = ready_ && listener_ >= 0 && bind(listener_, reinterpret_cast<sockaddr*>(&address), length) == 0
            && listen(listener_, 8) == 0 && getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0;
        port_ = ntohs(address.sin_port);
        // Started in the constructor's body, when mutex_, answers_ and the other members declared
        // after thread_ already exist. If any step above failed, no thread runs and ready() tells
        // the caller.
        if (ready_)
            thread_ = std::thread([this] { serve(); });
    }
    ~FeedServer()
    {
        // Set before the shutdown, so that a thread busy with a connection also leaves its loop
        // when it comes back to the condition.
        stopping_ = true;
        // On Linux this wakes a thread blocked in accept, which then fails and ends serve().
        // Without it the join below could wait forever.
        shutdown(listener_, SHUT_RDWR);
        if (thread_.joinable())
            thread_.join();
        // Closed and freed only after the join, since the thread uses both the listener and the
        // context until it ends.
        close(listener_);
        SSL_CTX_free(context_);
    }
    FeedServer(const FeedServer&) = delete;
    FeedServer& operator=(const FeedServer&) = delete;

    bool ready() const { return ready_; }
    uint16_t port() const { return port_; }
    void answer(const std::string& target, const Answer& answer)
    {
        // The table is read on the server's thread, so a test may change an answer while the
        // server runs.
        const std::lock_guard<std::mutex> hold(mutex_);
        answers_[target] = answer;
    }
    // "host target" of every request served so far.
    std::vector<std::string> requests()
    {
        // Returns a copy made under the lock, which stays valid while the thread adds further
        // requests.
        const std::lock_guard<std::mutex> hold(mutex_);
        return requests_;
    }

private:
    void serve()
    {
        while (!stopping_) {
            const int connection = accept(listener_, nullptr, nullptr);
            if (connection < 0)
                return;
            SSL* ssl = SSL_new(context_);
            SSL_set_fd(ssl, connection);
            // A client that rejects the certificate breaks off the handshake, so respond() is not
            // reached and nothing is recorded. The test of untrusted servers relies on this when
            // it expects requests() to be empty.
            if (SSL_accept(ssl) == 1)
                respond(ssl);
            SSL_shutdown(ssl);
            SSL_free(ssl);
            // SSL_set_fd leaves ownership of the socket with the caller, so SSL_free does not
            // close it.
            close(connection);
        }
    }
    void respond(SSL* ssl)
    {
        std::string head;
        char buffer[4096];
        // Reads up to the blank line that ends the headers, which may take several reads. Request
        // bodies are not read, and a head without an end stops growing at about 64 KiB.
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
            const int got = SSL_read(ssl, buffer, sizeof buffer);
            if (got <= 0)
                return;
            head.append(buffer, static_cast<size_t>(got));
        }
        // The target lies between the first two spaces of the request line. In "GET
        // /blob/75?sig=abc HTTP/1.1" they are at 3 and 20, which gives 16 characters from position
        // 4.
        const size_t space = head.find(' ');
        const std::string target = head.substr(space + 1, head.find(' ', space + 1) - space - 1);
        const size_t host_at = head.find("\r\nHost: ");
        // The 8 skipped is the length of "\r\nHost: ". The leading line break keeps the search
        // from matching inside another header's name, and a request without the header is recorded
        // with an empty host.
        const std::string host = host_at == std::string::npos
            ? ""
            : head.substr(host_at + 8, head.find("\r\n", host_at + 8) - host_at - 8);
        Answer answer { 404, "Not Found", "" };
        {
            // The request is recorded even when the table has no answer for it. The answer is
            // copied out, so the lock is not held during the slow write of the reply.
            const std::lock_guard<std::mutex> hold(mutex_);
            requests_.push_back(host + " " + target);
            if (answers_.count(target) != 0)
                answer = answers_[target];
        }
        // The updater judges the status number; the reason phrase is a filler. Content-Length is
        // the true size of the body, so a case about a wrong size has to change the metadata, not
        // the reply.
        std::string reply = "HTTP/1.1 " + std::to_string(answer.status)
            + " X\r\nContent-Length: " + std::to_string(answer.body.size()) + "\r\nConnection: close\r\n";
        if (!answer.location.empty())
            reply += "Location: " + answer.location + "\r\n";
        reply += "\r\n" + answer.body;
        // Writes in pieces of at most 64 KiB, going on from what was really sent. The oversized
        // metadata of 2097153 bytes takes at least 33 writes.
        for (size_t at = 0; at < reply.size();) {
            const int sent
                = SSL_write(ssl, reply.data() + at, static_cast<int>(std::min<size_t>(reply.size() - at, 65536)));
            // The client has closed early, as it may when a download passes its size limit; the
            // rest is dropped.
            if (sent <= 0)
                return;
            at += static_cast<size_t>(sent);
        }
    }

    SSL_CTX* context_ = nullptr;
    int listener_ = -1;
    uint16_t port_ = 0;
    bool ready_ = false;
    // Atomic because the destructor sets it on the test's thread while serve() reads it on its
    // own.
    std::atomic<bool> stopping_ { false };
    std::thread thread_;
    // Guards answers_ and requests_, which both threads use.
    std::mutex mutex_;
    std::map<std::string, Answer> answers_;
    std::vector<std::string> requests_;
};

// The test's certificate authority and three server certificates for the feed's hosts: one it signed, one signed
// by nobody it trusts (self-signed), and one it signed for other host names.
class FeedCertificates {
public:
    FeedCertificates()
    {
        const std::string d = dir_.path();
        // With -nodes the private keys are written without a passphrase, so the server can load
        // them unattended.
        const std::string ec = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
        const std::string names = "subjectAltName=DNS:api.feed.test,DNS:web.feed.test,DNS:objects.feed.test,"
                                  "DNS:media.feed.test";
        // The extensions are given to "openssl x509 -req" in files, because it does not take them
        // over from the signing request by default. They must exist before the script runs.
        kit::write_file(d + "/feed.ext", to_bytes(names + "\nextendedKeyUsage=serverAuth\n"));
        kit::write_file(d + "/other.ext", to_bytes("subjectAltName=DNS:other.test\nextendedKeyUsage=serverAuth\n"));
        // The commands are joined by && inside one pair of parentheses, so the script's status is
        // 0 only if each of them succeeded, and the redirection at the end silences them all. The
        // rogue certificate carries the same host names as the feed's, so only its signature can
        // be the reason for refusing it; the other one has a good signature and wrong names.
        const std::string script = "cd '" + d + "' && (openssl req -x509 " + ec
            + " -keyout ca.key -out ca.pem -days 2 -subj '/CN=Kest feed test CA'"
              " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign"
              " && openssl req "
            + ec + " -keyout feed.key -out feed.csr -subj /CN=api.feed.test"
            + " && openssl x509 -req -in feed.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2"
              " -extfile feed.ext -out feed.pem"
              " && openssl req "
            + ec + " -keyout other.key -out other.csr -subj /CN=other.test"
            + " && openssl x509 -req -in other.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2"
              " -extfile other.ext -out other.pem"
              " && openssl req -x509 "
            + ec + " -keyout rogue.key -out rogue.pem -days 2 -subj /CN=api.feed.test" + " -addext '" + names
            + "') >/dev/null 2>&1";
        made_ = std::system(script.c_str()) == 0;
    }
    bool made() const { return made_; }
    std::string operator/(const std::string& name) const { return dir_ / name; }

    static kit::Bytes to_bytes(const std::string& text) { return kit::Bytes(text.begin(), text.end()); }

private:
    kit::TempDir dir_ { "feed-ca" };
    bool made_ = false;
};

// Made on first use and shared by all tests of the program, since running openssl is slow and the
// certificates do not change. A failure shows up in SetUp through made().
FeedCertificates& certificates()
{
    static FeedCertificates made;
    return made;
}

// Eight members, seven of them files: the folder entry has mode 040755 and no data, and the tests
// skip it by its empty data. LICENSE has the same text as in old_files(), so an unchanged file is
// covered too.
std::vector<kit::ZipMember> good_members()
{
    return { { "kest_launcher.exe", "MZ new launcher" }, { "kest_battle_live.exe", "MZ new game" },
        { "SDL2.dll", "MZ new sdl" }, { "README.txt", "new readme" }, { "LICENSE", "licence" },
        { "NOTICE.md", "new notice" }, { "third-party-notices/", "", 040755 },
        { "third-party-notices/SDL2/LICENSE.txt", "zlib licence" } };
}

std::string digest_of(const std::string& bytes)
{
    return platform::sha256_hex(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Each test gets an old installation in root_, a running feed server and a valid newer release,
// and then changes what it wants to see refused. check() and apply() run the updater in this
// process through update_main, with clock, sleep, messages and program starts replaced by hooks
// that write to this object.
class UpdateFeedTest : public ::testing::Test {
public:
    // Also called by hand for each case of the refusal table, so it must undo whatever a case can
    // change: clock step, pins, server answers, release and installed files. It keeps clock_ and
    // the log, which that loop removes itself.
    void SetUp() override
    {
        ASSERT_TRUE(certificates().made()) << "openssl could not make the test certificates";
        clock_step_ = 1;
        messages_.clear();
        started_.clear();
        port_pin_reset();
        port_pin_set(setup::kUpdateHostsKey, kHosts);
        // Must come before set_package(), which ends by giving the server its answers.
        serve_with("feed");
        for (const auto& [path, text] : old_files())
            put(root_ / path, text);
        set_package(good_members());
    }
    void TearDown() override
    {
        // The hooks hold pointers to this fixture, so they are replaced before it is destroyed.
        setup::update_set_surroundings(setup::update_system_surroundings());
        port_pin_reset();
    }

    static std::map<std::string, std::string> old_files()
    {
        return { { "kest_launcher.exe", "MZ old launcher" }, { "kest_battle_live.exe", "MZ old game" },
            { "SDL2.dll", "MZ old sdl" }, { "README.txt", "old readme" }, { "LICENSE", "licence" },
            { "NOTICE.md", "old notice" } };
    }
    static void put(const std::string& path, const std::string& text)
    {
        ASSERT_TRUE(platform::make_dirs(platform::parent_dir(path)));
        ASSERT_TRUE(kit::write_file(path, kit::Bytes(text.begin(), text.end())));
    }
    static std::string text(const std::string& path)
    {
        const kit::Bytes bytes = kit::read_file(path);
        return std::string(bytes.begin(), bytes.end());
    }

    // A server with the certificate `name` (feed, rogue, other), and surroundings that reach it.
    void serve_with(const std::string& name)
    {
        // Stops the old server first. The new one has another port, an empty answer table and no
        // recorded requests, so the callers set the answers again.
        server_.reset();
        server_ = std::make_unique<FeedServer>(certificates() / (name + ".pem"), certificates() / (name + ".key"));
        ASSERT_TRUE(server_->ready());
        route_ = { certificates() / "ca.pem", server_->port() };
        setup::UpdateSurroundings around;
        // Only the address is handed over, which is why route_ is a member and not a local.
        around.route = &route_;
        // Time moves only when it is read: with the starting values the first readings are 1001
        // and 1002. A case makes a deadline pass by raising the step, without waiting.
        around.clock = [this] { return clock_ += clock_step_; };
        around.sleep = [](uint32_t) {};
        around.message = [this](const std::string& caption, const std::string& said) {
            messages_.push_back(caption + ": " + said);
        };
        around.start = [this](const std::string& program, const std::string& folder) {
            started_.push_back(program + " in " + folder);
            return true;
        };
        // Reports at once that there is no such process, so apply() does not depend on what runs
        // on the machine under the number it passes.
        around.wait = [](uint32_t, uint32_t) { return platform::ProcessWait::NotFound; };
        setup::update_set_surroundings(around);
    }
    // The release metadata for the package, with its true size and digest, then answers of the three addresses.
    void set_package(const std::vector<kit::ZipMember>& members)
    {
        // The archive is made in the installation folder only to get its bytes, and removed at
        // once so that the updater does not meet it there.
        ASSERT_TRUE(kit::write_zip(root_ / "package.zip", members));
        package_ = text(root_ / "package.zip");
        platform::remove_file(root_ / "package.zip");
        // Kept as a member so that a case can alter one field and call answer_all(); all else,
        // digest and size included, still fits package_.
        release_ = Json { { "tag_name", "v2.75.0" }, { "draft", false }, { "prerelease", false },
            { "assets",
                Json::array({ { { "name", "KVTH-Windows-x64.zip" }, { "state", "uploaded" },
                    { "browser_download_url", "https://web.feed.test" + kDownload },
                    { "digest", "sha256:" + digest_of(package_) }, { "size", package_.size() } } }) } };
        answer_all();
    }
    void answer_all()
    {
        // The way of a good download: the metadata names the address on the second host, which
        // redirects to the third, where the package is. This overwrites earlier answers, so a case
        // that replaces one of them does not call it afterwards.
        server_->answer(kLatest, { 200, release_.dump(), "" });
        server_->answer(kDownload, { 302, "", "https://objects.feed.test" + kBlob });
        server_->answer(kBlob, { 200, package_, "" });
    }

    // Taken by value, because argv needs pointers to writable strings that live until update_main
    // returns.
    int run(std::vector<std::string> arguments)
    {
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        return setup::update_main(static_cast<int>(argv.size()), argv.data());
    }
    // Answers the updater's exit status: 10 when an update is staged, 0 when up to date, 2 without
    // a release and 1 on failure. The installed version given here is v2.74.0, one step below the
    // release served.
    int check() { return run({ "worker", "--update-check", root_.path(), kRepository, "v2.74.0" }); }
    int apply() { return run({ "worker", "--update-apply", root_.path(), "4242" }); }
    std::string log() { return text(root_ / "kest-update.log"); }
    // Nothing staged or left in the work folder, and the old installation untouched.
    void expect_nothing_staged(const std::string& label)
    {
        EXPECT_TRUE(platform::list_dir(root_ / ".kest-update").empty()) << label;
        for (const auto& [path, old] : old_files())
            EXPECT_EQ(text(root_ / path), old) << label << ": " << path;
        // The old installation has no such folder, so its presence would mean that something of
        // the package had been installed.
        EXPECT_FALSE(platform::path_exists(root_ / "third-party-notices")) << label;
    }

    kit::TempDir root_ { "update-feed" };
    std::unique_ptr<FeedServer> server_;
    platform::HttpsTestRoute route_;
    Json release_;
    std::string package_;
    int64_t clock_ = 1000;
    int64_t clock_step_ = 1;
    std::vector<std::string> messages_;
    std::vector<std::string> started_;
};

TEST_F(UpdateFeedTest, ANewerStableReleaseIsStagedThenInstalled)
{
    ASSERT_EQ(check(), 10) << log();
    EXPECT_EQ(server_->requests(),
        (std::vector<std::string> {
            "api.feed.test " + kLatest, "web.feed.test " + kDownload, "objects.feed.test " + kBlob }));
    const Json manifest = Json::parse(text(root_ / ".kest-update/pending.json"));
    EXPECT_EQ(manifest["tag"], "v2.75.0");
    // The seven files of the package; the folder entry is not listed.
    EXPECT_EQ(manifest["files"].size(), 7u);
    EXPECT_EQ(manifest["files"]["SDL2.dll"], digest_of("MZ new sdl"));
    EXPECT_EQ(text(root_ / ".kest-update/payload/third-party-notices/SDL2/LICENSE.txt"), "zlib licence");
    EXPECT_FALSE(platform::path_exists(root_ / ".kest-update/release.zip"));
    // A second check touches neither the network nor the staged update.
    EXPECT_EQ(check(), 10);
    // Still the three requests of the first check.
    EXPECT_EQ(server_->requests().size(), 3u);

    EXPECT_EQ(apply(), 0) << log();
    for (const auto& member : good_members()) {
        if (!member.data.empty()) {
            EXPECT_EQ(text(root_ / member.name), member.data) << member.name;
        }
    }
    EXPECT_TRUE(platform::list_dir(root_ / ".kest-update").empty());
    EXPECT_EQ(started_, (std::vector<std::string> { (root_ / "kest_launcher.exe") + " in " + root_.path() }));
    EXPECT_EQ(log(),
        "Checking kest-port/korvath from v2.74.0.\nVerified update staged.\n"
        "Checking kest-port/korvath from v2.74.0.\nVerified update staged.\nUpdate installed.\n");
    // Nothing pending now: the launcher is not started again.
    EXPECT_EQ(apply(), 0);
    EXPECT_EQ(started_.size(), 1u);
    EXPECT_TRUE(messages_.empty());
}

// An apply killed just after it removed pending.json: the next apply removes the work files it left and starts the
// launcher again.
TEST_F(UpdateFeedTest, AnApplyKilledAfterRemovingTheManifestIsFinishedByTheNext)
{
    struct Killed { };
    ASSERT_EQ(check(), 10) << log();
    // The exception stands in for the kill: it leaves update_main at the step named "removed", so
    // the steps after it, the start of the launcher among them, do not run.
    setup::update_set_step_hook([](const char* step, const std::string&) {
        if (std::string(step) == "removed")
            throw Killed {};
    });
    EXPECT_THROW(apply(), Killed);
    // The hook is not part of what TearDown resets, so it must be taken off here, or it could
    // throw again in a later apply.
    setup::update_set_step_hook(nullptr);
    EXPECT_TRUE(started_.empty());
    // pending.json is already gone, while the backup, the journal, the payload and the restart
    // mark remain; from these the next apply has to see that there is work to finish.
    EXPECT_EQ(platform::list_dir(root_ / ".kest-update"),
        (std::vector<std::string> { "backup", "journal.json", "payload", "restart.mark" }));

    EXPECT_EQ(apply(), 0) << log();
    EXPECT_TRUE(platform::list_dir(root_ / ".kest-update").empty());
    EXPECT_EQ(started_, (std::vector<std::string> { (root_ / "kest_launcher.exe") + " in " + root_.path() }));
    // There is no "Update installed." line, as the apply that installed the files was stopped
    // before writing it and the next one only cleans up.
    EXPECT_EQ(log(),
        "Checking kest-port/korvath from v2.74.0.\nVerified update staged.\n"
        "Work files of an interrupted update removed.\n");
    for (const auto& member : good_members()) {
        if (!member.data.empty()) {
            EXPECT_EQ(text(root_ / member.name), member.data) << member.name;
        }
    }
}

TEST_F(UpdateFeedTest, RefusedReleasesAndPackagesInstallNothing)
{
    const std::string kUnsafe = "Unsafe or unexpected ZIP member: ";
    // Each case starts from the valid release of SetUp, makes one change, and gives the exit
    // status and the last log line expected from check().
    const struct {
        const char* label;
        std::function<void(UpdateFeedTest&)> change;
        int status;
        std::string last_line;
    } kCases[] = {
        { "older",
            [](UpdateFeedTest& t) {
                t.release_["tag_name"] = "v2.73.0";
                t.answer_all();
            },
            0, "Already up to date." },
        { "same",
            [](UpdateFeedTest& t) {
                t.release_["tag_name"] = "v2.74.0";
                t.answer_all();
            },
            0, "Already up to date." },
        { "no release",
            [](UpdateFeedTest& t) {
                t.server_->answer(kLatest, { 404, "{}", "" });
            },
            2, "No accessible stable GitHub release." },
        { "pre-release",
            [](UpdateFeedTest& t) {
                t.release_["prerelease"] = true;
                t.answer_all();
            },
            1, "Update failed: Not a published stable release" },
        { "two packages",
            [](UpdateFeedTest& t) {
                t.release_["assets"].push_back(t.release_["assets"][0]);
                t.answer_all();
            },
            1, "Update failed: Release must contain exactly one Windows x64 ZIP" },
        { "stated size too small",
            [](UpdateFeedTest& t) {
                // One byte below the true size, so the body passes the limit while it is being
                // received. The next case states one byte too many: the download then ends
                // normally and fails in the comparison afterwards, although its digest is right.
                t.release_["assets"][0]["size"] = t.package_.size() - 1;
                t.answer_all();
            },
            1, "Update failed: Download exceeded size or time limit" },
        { "stated size too large",
            [](UpdateFeedTest& t) {
                t.release_["assets"][0]["size"] = t.package_.size() + 1;
                t.answer_all();
            },
            1, "Update failed: Update SHA-256 or size mismatch" },
        { "bad SHA-256",
            [](UpdateFeedTest& t) {
                // 64 hexadecimal digits, so the digest is well formed and it is the comparison
                // that fails.
                t.release_["assets"][0]["digest"] = "sha256:" + std::string(64, 'a');
                t.answer_all();
            },
            1, "Update failed: Update SHA-256 or size mismatch" },
        { "past the deadline", [](UpdateFeedTest& t) { t.clock_step_ = 901; }, 1,
            "Update failed: Download exceeded size or time limit" },
        { "member outside the allow-list",
            [](UpdateFeedTest& t) {
                auto members = good_members();
                // Added at the end, after good members, yet none of those may remain staged.
                // set_package() computes digest and size anew, so the refusal is due to the
                // member's name.
                members.push_back(kit::ZipMember { "tools/run.exe", "MZ tool" });
                t.set_package(members);
            },
            1, "Update failed: " + kUnsafe + "tools/run.exe" },
        { "parent folder",
            [](UpdateFeedTest& t) {
                auto members = good_members();
                // Begins with a folder the package may contain, so a check of the prefix alone
                // would accept it, while the path climbs out of the payload folder.
                members.insert(
                    members.begin(), kit::ZipMember { "third-party-notices/../../kest_launcher.exe", "MZ evil" });
                t.set_package(members);
            },
            1, "Update failed: " + kUnsafe + "third-party-notices/../../kest_launcher.exe" },
        { "absolute path",
            [](UpdateFeedTest& t) {
                auto members = good_members();
                members.insert(members.begin(), kit::ZipMember { "/tmp/kest_launcher.exe", "MZ evil" });
                t.set_package(members);
            },
            1, "Update failed: " + kUnsafe + "/tmp/kest_launcher.exe" },
        { "redirect elsewhere",
            [](UpdateFeedTest& t) {
                // The host is not among kHosts. In the next case the host is a pinned one, but the
                // address names a port, which is refused as well.
                t.server_->answer(kDownload, { 302, "", "https://evil.test" + kBlob });
            },
            1, "Update failed: Unexpected update redirect" },
        { "redirect with a port",
            [](UpdateFeedTest& t) {
                t.server_->answer(kDownload, { 302, "", "https://objects.feed.test:8443" + kBlob });
            },
            1, "Update failed: Unexpected update redirect" },
        { "metadata too large",
            [](UpdateFeedTest& t) {
                // One byte more than 2 MiB.
                t.server_->answer(kLatest, { 200, std::string(2097153, ' '), "" });
            },
            1, "Update failed: Release metadata too large" },
        { "server error",
            [](UpdateFeedTest& t) {
                t.server_->answer(kLatest, { 500, "", "" });
            },
            1, "Update failed: Release query failed: HTTP 500" },
    };
    for (const auto& c : kCases) {
        SetUp();
        c.change(*this);
        EXPECT_EQ(check(), c.status) << c.label;
        const std::string said = log();
        // Cuts out the last line: the search starts at size - 2, before the final line break, and
        // finds the one that ends the line before. "Checking ...\nAlready up to date.\n" gives
        // "Already up to date.\n". With a single line rfind answers npos, and npos + 1 is 0, the
        // start of the text.
        EXPECT_EQ(said.substr(said.rfind('\n', said.size() - 2) + 1), c.last_line + "\n") << c.label;
        expect_nothing_staged(c.label);
        // With nothing staged an apply must succeed, change nothing and not start the launcher.
        EXPECT_EQ(apply(), 0) << c.label;
        expect_nothing_staged(c.label);
        EXPECT_TRUE(started_.empty()) << c.label;
        // The folder is shared by the cases and the updater appends to its log, so the next case
        // needs a fresh one.
        platform::remove_file(root_ / "kest-update.log");
    }
}

// The certificate checks are always on: a server whose certificate the test's authority did not sign, or signed for
// other hosts, is refused, and so is a feed whose hosts are not pinned, before any request.
TEST_F(UpdateFeedTest, UntrustedServersAndAnUnpinnedFeedAreRefused)
{
    for (const char* name : { "rogue", "other" }) {
        serve_with(name);
        // The answers are valid, so nothing but the certificate can make the check fail.
        answer_all();
        EXPECT_EQ(check(), 1) << name;
        const std::string said = log();
        EXPECT_NE(said.find("Update failed: SSL"), std::string::npos) << said;
        EXPECT_TRUE(server_->requests().empty()) << name;
        expect_nothing_staged(name);
        platform::remove_file(root_ / "kest-update.log");
    }
    serve_with("feed");
    answer_all();
    // The server is a trusted one again, so the refusals from here on come from the pin alone, and
    // the empty request list shows that it is tested before anything is sent.
    port_pin_clear(setup::kUpdateHostsKey);
    EXPECT_EQ(check(), 1);
    EXPECT_EQ(log(), "Checking kest-port/korvath from v2.74.0.\nUpdate failed: Update feed not pinned: update.hosts\n");
    EXPECT_TRUE(server_->requests().empty());
    platform::remove_file(root_ / "kest-update.log");
    port_pin_set(setup::kUpdateHostsKey, "api.feed.test web.feed.test");
    EXPECT_EQ(check(), 1);
    EXPECT_EQ(log(), "Checking kest-port/korvath from v2.74.0.\nUpdate failed: Invalid pinned value: update.hosts\n");
}

} // namespace
} // namespace launcher_update_feed_test
