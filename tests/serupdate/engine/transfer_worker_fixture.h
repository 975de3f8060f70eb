#pragma once

// What the transfer worker's tests share: a worker on a simulated device and its request log.

#include "engine/transfer_worker.h"

#include "sim_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

inline std::vector<uint8_t> Pattern(size_t length, int seed)
{
    std::vector<uint8_t> bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8_t>((i * 13 + seed) ^ (i >> 7));
    return bytes;
}

// The head of a request as the device logs it: selector, address, command, byte count.
inline std::string Head(int selector, uint32_t address, int command, int count)
{
    char head[16];
    std::snprintf(head, sizeof head, "%02X%06X%02X%04X", static_cast<unsigned>(selector), address,
                  static_cast<unsigned>(command), static_cast<unsigned>(count));
    return head;
}

// The requests that carry or ask for a whole block (writes and 128-byte reads), or only those of
// one command ("02" write, "03" read).
inline std::vector<std::string> Block_Transfers(const std::vector<std::string>& requests,
                                                const std::string& command = "")
{
    std::vector<std::string> transfers;
    for (const std::string& head : requests) {
        const std::string kind = head.substr(8, 2);
        if ((kind == "02" || (kind == "03" && head.substr(10, 4) == "0080")) && (command.empty() || kind == command))
            transfers.push_back(head);
    }
    return transfers;
}

template <class Condition>
bool Wait_For(Condition condition, std::chrono::milliseconds within)
{
    auto deadline = Clock::now() + within;
    while (!condition()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// Waits until the worker's request has ended; false if it is still running after `within`.
inline bool Wait_Idle(const Transfer_Worker& worker, std::chrono::milliseconds within = 60s)
{
    return Wait_For([&] { return worker.State.load(std::memory_order_acquire) == Transfer_State::Idle; }, within);
}

class TransferWorkerTest : public ::testing::Test {
protected:
    explicit TransferWorkerTest(std::vector<std::string> options = {"--no-pace", "--delay", "0"}) : device(std::move(options))
    {
        worker = std::make_unique<Transfer_Worker>(device.Port());
        worker->Start();
        Wait_For([&] { return worker->PortOpened == 1; }, 10s);
        EXPECT_EQ(worker->PortOpened, 1);
        // The worker finds its step with the device once the port is open; a first request is
        // served after that, so the requests a test logs are all its own.
        EXPECT_EQ(worker->StartIdentify(), Start_Result::Started);
        EXPECT_TRUE(WaitIdle());
    }

    std::string TempPath(const std::string& name) const { return device.TempFolder() + "/" + name; }

    std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        std::string path = TempPath(name);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    static std::vector<uint8_t> ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    bool WaitIdle(std::chrono::milliseconds within = 60s) { return Wait_Idle(*worker, within); }

    // Heads of the requests the device saw: selector, address, command, count.
    std::vector<std::string> Requests(const std::string& log) { return SimDevice::LogLines(log); }

    // Runs an identifier read to its end and returns the block transfers the device saw before
    // it. The device serves requests in turn, so once that read has its answer, whatever the worker
    // sent earlier is in the log.
    std::vector<std::string> BlockTransfersBeforeAnIdentifierRead(const std::string& log)
    {
        EXPECT_EQ(worker->StartIdentify(), Start_Result::Started);
        EXPECT_TRUE(WaitIdle());
        std::vector<std::string> requests = Requests(log);
        const auto identify = std::find(requests.begin(), requests.end(), Head(0, 0x3F000, 3, 128));
        if (identify == requests.end())
            ADD_FAILURE() << "the identifier read did not reach the device";
        return Block_Transfers({requests.begin(), identify});
    }

    // Waits until the device has seen a write request.
    bool WaitForAWrite(const std::string& log)
    {
        return Wait_For([&] { return !Block_Transfers(Requests(log), "02").empty(); }, 10s);
    }

    SimDevice device;
    std::unique_ptr<Transfer_Worker> worker;
};
