// HTTPS requests through the system's WinHTTP. Its certificate and host-name checks are never relaxed: no security
// flags are set on any request.
#include "platform/https.h"
#include "platform/win32_text.h"

// windows.h first: winhttp.h uses its types.
#include <vector>
#include <windows.h>
#include <winhttp.h>

namespace platform {

namespace {

// "WinHTTP error N" and the system's text for it.
std::string https_winhttp_error(const char* step)
{
    // Read before anything else, since later calls may replace the thread's last error. Callers
    // likewise call this function directly after the step that failed.
    const DWORD code = GetLastError();
    std::string text = std::string(step) + " failed: WinHTTP error " + std::to_string(code);
    wchar_t* message = nullptr;
    // The module flag makes the search begin in winhttp.dll, which holds the texts of WinHTTP's
    // own codes, and the system's table comes second. The function allocates the buffer itself, so
    // it takes the address of the pointer, and LocalFree releases the text below.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE
            | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        GetModuleHandleW(L"winhttp.dll"), code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    if (length > 0 && message != nullptr) {
        std::string said = win32_narrow(message);
        // System messages usually end with a line break, which would otherwise stand before the
        // closing bracket.
        while (!said.empty() && (said.back() == '\n' || said.back() == '\r' || said.back() == ' '))
            said.pop_back();
        text += " (" + said + ")";
    }
    if (message != nullptr)
        LocalFree(message);
    return text;
}

// Closes its handle on every way out of https_get. The session, connection and call are declared
// in that order and so are destroyed in reverse, each before the handle it was made from.
struct WinHttpHandle {
    HINTERNET handle = nullptr;
    ~WinHttpHandle()
    {
        if (handle != nullptr)
            WinHttpCloseHandle(handle);
    }
};

} // namespace

HttpsResponse https_get(const HttpsRequest& request, const HttpsBodySink& sink)
{
    HttpsResponse response { false, 0, "", "", false };
    if (request.test_route != nullptr) {
        response.error = "WinHTTP takes no test route";
        return response;
    }
    const int timeout = static_cast<int>(request.timeout_seconds * 1000);
    WinHttpHandle session;
    session.handle = WinHttpOpen(win32_wide(request.user_agent).c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
        WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
    // The four limits are for resolving the name, connecting, sending and receiving. They hold for
    // single steps, not for the whole transfer.
    if (session.handle == nullptr || !WinHttpSetTimeouts(session.handle, timeout, timeout, timeout, timeout)) {
        response.error = https_winhttp_error("Opening the HTTPS session");
        return response;
    }
    WinHttpHandle connection;
    connection.handle
        = WinHttpConnect(session.handle, win32_wide(request.host).c_str(), INTERNET_DEFAULT_HTTPS_PORT, 0);
    if (connection.handle == nullptr) {
        response.error = https_winhttp_error("Connecting");
        return response;
    }
    WinHttpHandle call;
    call.handle = WinHttpOpenRequest(connection.handle, L"GET", win32_wide(request.target).c_str(), nullptr,
        WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE);
    // WinHTTP follows redirects by itself unless this is set before sending, and the caller would
    // then never see the 3xx status or its location.
    DWORD no_redirects = WINHTTP_DISABLE_REDIRECTS;
    if (call.handle == nullptr
        || !WinHttpSetOption(call.handle, WINHTTP_OPTION_DISABLE_FEATURE, &no_redirects, sizeof no_redirects)) {
        response.error = https_winhttp_error("Opening the request");
        return response;
    }
    const std::wstring headers = win32_wide("Accept: " + request.accept + "\r\n");
    // The receive call runs only after a successful send and waits for the answer's headers.
    // Either one failing gives the same message, with the code of the call that failed.
    if (!WinHttpSendRequest(
            call.handle, headers.c_str(), static_cast<DWORD>(headers.size()), WINHTTP_NO_REQUEST_DATA, 0, 0, 0)
        || !WinHttpReceiveResponse(call.handle, nullptr)) {
        response.error = https_winhttp_error("Sending the request");
        return response;
    }
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!WinHttpQueryHeaders(call.handle, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
            WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
        response.error = https_winhttp_error("Reading the answer");
        return response;
    }
    response.status = status;
    DWORD location_size = 0;
    // Called without a buffer only to learn the size, so failing with ERROR_INSUFFICIENT_BUFFER is
    // the expected result. An answer without the header fails with another code, and location
    // stays empty.
    WinHttpQueryHeaders(call.handle, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER,
        &location_size, WINHTTP_NO_HEADER_INDEX);
    if (GetLastError() == ERROR_INSUFFICIENT_BUFFER && location_size > 0) {
        // The size is in bytes: 40 bytes give 20 characters, plus one spare zero, so that
        // win32_narrow finds an end.
        std::vector<wchar_t> location(location_size / sizeof(wchar_t) + 1, L'\0');
        if (WinHttpQueryHeaders(call.handle, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX, location.data(),
                &location_size, WINHTTP_NO_HEADER_INDEX))
            response.location = win32_narrow(location.data());
    }
    // Set before the status is judged, because a 404 or a redirect is an answer too; its body is
    // just not read.
    response.answered = true;
    if (status < 200 || status > 299)
        return response;
    std::vector<uint8_t> block(size_t { 1 } << 20);
    while (true) {
        DWORD got = 0;
        if (!WinHttpReadData(call.handle, block.data(), static_cast<DWORD>(block.size()), &got)) {
            // A failure here takes back the answer, but blocks already given to the sink stay
            // there, so the caller must discard what it has collected.
            response.answered = false;
            response.error = https_winhttp_error("Reading the answer");
            return response;
        }
        // A successful read of zero bytes marks the end of the body.
        if (got == 0)
            return response;
        if (!sink(block.data(), got)) {
            response.stopped = true;
            return response;
        }
    }
}

} // namespace platform
