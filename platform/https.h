// HTTPS requests of the port's OS layer, from a well-kept library: the system's WinHTTP on Windows, libcurl
// elsewhere. The server's certificate and host name are always verified; nothing here can turn that off.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// Where a test sends its requests: every host name reaches this loopback port, and only the test's own certificate
// authority (a PEM file made by the test) is trusted. The programs never set one. WinHTTP has no such route: a
// request with one fails.
struct HttpsTestRoute {
    std::string ca_file;
    uint16_t port;
};

struct HttpsRequest {
    std::string host; // the bare host name; the request goes to its port 443
    std::string target; // the path and query, beginning with '/'
    std::string accept; // the Accept header
    std::string user_agent;
    uint32_t timeout_seconds; // connecting, sending, and each wait for more of the answer
    const HttpsTestRoute* test_route = nullptr;
};

struct HttpsResponse {
    bool answered; // an HTTP answer came (any status); false: `error` holds the library's text
    uint32_t status;
    std::string location; // the Location header of a redirect (redirects are never followed here)
    std::string error;
    bool stopped; // the body sink asked to stop
};

// Receives the body of a 2xx answer block by block; answers false to stop the transfer.
using HttpsBodySink = std::function<bool(const uint8_t* bytes, size_t size)>;

// One GET request. The body of an answer other than 2xx is not read.
HttpsResponse https_get(const HttpsRequest& request, const HttpsBodySink& sink);

} // namespace platform
