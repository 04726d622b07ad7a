// HTTPS requests through libcurl (Debian's libcurl4-openssl-dev), with the peer and host checks always on.
#include "platform/https.h"

#include <curl/curl.h>
#include <mutex>

namespace platform {

namespace {

struct CurlTransfer {
    CURL* curl;
    const HttpsBodySink* sink;
    bool stopped;
    bool not_success;
};

// libcurl hands over the body here block by block, and any return other than the block's size
// makes curl_easy_perform fail with CURLE_WRITE_ERROR. Both early exits return 0 for that reason
// and first set a flag, so that https_get can tell a chosen stop from a real failure.
size_t https_curl_write(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<CurlTransfer*>(user);
    long status = 0;
    // The status line comes before the body, so the status is already known at the first block. A
    // 404 page is therefore refused before the sink sees a byte of it.
    curl_easy_getinfo(transfer->curl, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299) {
        transfer->not_success = true;
        return 0;
    }
    if (!(*transfer->sink)(reinterpret_cast<const uint8_t*>(data), size * count)) {
        transfer->stopped = true;
        return 0;
    }
    return size * count;
}

// curl_global_init sets up state for the whole process, so it runs once even when several threads
// make their first request together.
std::once_flag https_curl_started;

} // namespace

HttpsResponse https_get(const HttpsRequest& request, const HttpsBodySink& sink)
{
    HttpsResponse response { false, 0, "", "", false };
    std::call_once(https_curl_started, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        response.error = "libcurl could not start a request";
        return response;
    }
    const std::string url = "https://" + request.host + request.target;
    const std::string accept = "Accept: " + request.accept;
    curl_slist* headers = curl_slist_append(nullptr, accept.c_str());
    curl_slist* connect_to = nullptr;
    // Starts empty so that the failure branch can tell whether libcurl wrote a detail. It must
    // stay in scope until the handle is cleaned up, because libcurl keeps the pointer.
    char error_text[CURL_ERROR_SIZE] = "";
    const long timeout = static_cast<long>(request.timeout_seconds);
    CurlTransfer transfer { curl, &sink, false, false };
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(curl, CURLOPT_USERAGENT, request.user_agent.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, timeout);
    // Together with the next option this drops a transfer that stays below one byte per second for
    // the whole timeout. There is no limit on the total time, so a long download goes on while
    // data keeps coming.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, timeout);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, https_curl_write);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    std::string route;
    if (request.test_route != nullptr) {
        // Only the test's authority is trusted, and every host reaches the test's loopback server.
        route = request.host + ":443:127.0.0.1:" + std::to_string(request.test_route->port);
        connect_to = curl_slist_append(nullptr, route.c_str());
        curl_easy_setopt(curl, CURLOPT_CONNECT_TO, connect_to);
        curl_easy_setopt(curl, CURLOPT_CAINFO, request.test_route->ca_file.c_str());
        curl_easy_setopt(curl, CURLOPT_CAPATH, static_cast<char*>(nullptr));
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    }
    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    char* location = nullptr;
    // The string belongs to the handle and has to be copied before curl_easy_cleanup. libcurl
    // gives an absolute URL here, even for a relative Location header.
    if (curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location != nullptr)
        response.location = location;
    response.status = static_cast<uint32_t>(status);
    response.stopped = transfer.stopped;
    // A write error counts as an answer only when the callback caused it. A connection lost in the
    // middle of the body leaves answered false, although the status is already set.
    if (result == CURLE_OK || (result == CURLE_WRITE_ERROR && (transfer.stopped || transfer.not_success))) {
        response.answered = true;
    } else {
        response.error = curl_easy_strerror(result);
        if (error_text[0] != '\0')
            response.error += std::string(": ") + error_text;
    }
    curl_slist_free_all(connect_to);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return response;
}

} // namespace platform
