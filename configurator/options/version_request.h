#pragma once

// The version request over plain HTTP, bounded in time and memory.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

// Bounds of the version request: a slow or hostile server costs at most `total` and `body_cap`
// bytes of memory, and then counts as a failed request.
struct Request_Limits {
    std::chrono::milliseconds connect{4000};
    std::chrono::milliseconds total{10000};
    std::size_t body_cap = 4096;
};

// GET `url` over plain HTTP/1.0 with the Accept and User-Agent headers of the version request, no
// proxy, no cookies and no redirects. Returns the body of a 2xx answer; nothing on any failure
// (no server, an error status, a time-out, a body over the cap).
std::optional<std::string> Request_Version_Text(const std::string& url, const Request_Limits& limits = {});
