/*
 * Fetches a short text over HTTP with libcurl, blocking the calling thread until the transfer
 * ends. libcurl hands the body over in pieces to Append_Body, and the collected text is returned
 * only after a complete transfer with a 2xx status. Every failure gives an empty optional.
 */
#include "options/version_request.h"

#include <curl/curl.h>
#include <memory>

namespace {

struct Body {
    std::string text;
    std::size_t cap;
};

std::size_t Append_Body(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* body = static_cast<Body*>(user);
    // The text never outgrows the cap, so the subtraction below cannot wrap. With a cap of 100 and
    // 90 bytes held, 10 more are taken but 11 end the transfer.
    const std::size_t length = size * count;
    // Returning less than was given makes libcurl end the transfer with an error.
    if (length > body->cap - body->text.size())
        return 0;
    body->text.append(data, length);
    return length;
}

struct Curl_Cleanup {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct Header_List_Cleanup {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

void Init_Curl_Once()
{
    // A local static is initialised once, even when several threads arrive together.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
}

}  // namespace

std::optional<std::string> Request_Version_Text(const std::string& url, const Request_Limits& limits)
{
    Init_Curl_Once();
    std::unique_ptr<CURL, Curl_Cleanup> curl(curl_easy_init());
    if (!curl)
        return std::nullopt;
    // libcurl keeps only a pointer to this list, so it must outlive the transfer.
    std::unique_ptr<curl_slist, Header_List_Cleanup> headers(
        curl_slist_append(nullptr, "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"));
    if (!headers)
        return std::nullopt;

    Body body{{}, limits.body_cap};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Mozilla/3.0 (compatible; Indy Library)");
    // An empty proxy overrides the proxy variables of the environment.
    curl_easy_setopt(c, CURLOPT_PROXY, "");
    // A redirect is not followed, so its 3xx status ends in the refusal below.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(limits.connect.count()));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(limits.total.count()));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Append_Body);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
    // No cookie engine is switched on, so cookies are neither sent nor stored.

    if (curl_easy_perform(c) != CURLE_OK)
        return std::nullopt;
    // libcurl reports success for an answer such as 404 too, so the status needs its own check.
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299)
        return std::nullopt;
    return std::move(body.text);
}
