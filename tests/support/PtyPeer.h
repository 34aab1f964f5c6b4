// A device on the other end of a serial port, for the tests of the serial link and the
// machine drivers: a pseudo-terminal whose slave side the program opens as "COM1" and
// whose master side the peer holds. A thread of the peer reads everything the program
// sends; the test makes the peer answer, send XOFF or XON, or go away, and waits for
// what arrived with a real-time limit, so that a hang fails the test with a message.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/MachineSections.h"
#include "machine/SerialLink.h"
#include "platform/SerialPort.h"

namespace zevo::test {

class PtyPeer {
public:
    static constexpr uint8_t kXon = 17;
    static constexpr uint8_t kXoff = 19;

    PtyPeer() {
        char name[256] = {};
        if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
            ADD_FAILURE() << "openpty failed";
            return;
        }
        slavePath_ = name;
        termios t{};
        tcgetattr(master_, &t);
        cfmakeraw(&t);
        tcsetattr(master_, TCSANOW, &t);
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    ~PtyPeer() {
        if (answering_) platform::SetSerialWriteObserver(nullptr);
        CloseMaster();
        if (slave_ >= 0) close(slave_);
    }
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    // Answers as a controller does: `responder` gets every byte the program writes, at once,
    // and gives the bytes to send back (empty for none). The answer is in the program's
    // input before its write returns, so that a read on the test clock never races the
    // peer. Written() holds every byte the responder saw (a purge of the program's output
    // may drop bytes before the reading thread gets them).
    void AnswerWith(std::function<std::string(uint8_t)> responder) {
        answering_ = true;
        platform::SetSerialWriteObserver([this, responder = std::move(responder)](int handle, uint8_t b) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                written_ += static_cast<char>(b);
            }
            const std::string answer = responder(b);
            if (answer.empty()) return;
            const int32_t before = std::max<int32_t>(0, platform::SerialInputCount(handle));
            Send(answer);
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (platform::SerialInputCount(handle) < before + static_cast<int32_t>(answer.size()) &&
                   std::chrono::steady_clock::now() < limit)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
        });
    }
    std::string Written() {
        std::lock_guard<std::mutex> lock(mutex_);
        return written_;
    }
    void ClearWritten() {
        std::lock_guard<std::mutex> lock(mutex_);
        written_.clear();
    }

    // Makes the peer the device of COM<port> and starts reading.
    void AttachAs(uint8_t port) {
        platform::SetSerialDevice(port, slavePath_);
        if (!reader_.joinable()) reader_ = std::thread([this] { ReadLoop(); });
    }

    const std::string& SlavePath() const { return slavePath_; }
    // The test's own descriptor of the slave side (for its settings).
    int SlaveFd() const { return slave_; }

    void Send(const std::string& bytes) {
        if (master_ < 0) return;
        size_t done = 0;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (done < bytes.size() && std::chrono::steady_clock::now() < limit) {
            const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
            if (n > 0) done += static_cast<size_t>(n);
            else std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(done, bytes.size()) << "the peer could not send";
    }
    // XOFF, then waits until the slave side has stopped sending.
    void SendXoff() {
        Send(std::string(1, static_cast<char>(kXoff)));
        ASSERT_TRUE(WaitForSlave(false)) << "the port did not stop on XOFF";
    }
    // XON, then waits until the slave side sends again.
    void SendXon() {
        Send(std::string(1, static_cast<char>(kXon)));
        ASSERT_TRUE(WaitForSlave(true)) << "the port did not resume on XON";
    }

    // The peer goes away: its reader stops and its end is closed (the slave side hangs up).
    void CloseMaster() {
        stop_ = true;
        if (reader_.joinable()) reader_.join();
        if (master_ >= 0) close(master_);
        master_ = -1;
    }

    std::string Received() {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }
    // Waits (real time, at most 5 s) until at least n bytes arrived; gives what arrived.
    std::string WaitForBytes(size_t n) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < limit) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (received_.size() >= n) return received_;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return Received();
    }
    // Gives all received once the bytes still on their way arrived. The peer writes a
    // marker through its own descriptor of the port behind what the program wrote; the
    // port delivers in order, so when the marker is read, all before it was (however
    // loaded the machine is). A port held by XOFF takes no marker: then 50 ms.
    std::string Settled() {
        if (!SendMarker()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return Received();
        }
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < limit) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (markersRead_ == markersSent_) return received_;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ADD_FAILURE() << "the port did not deliver the peer's marker within 5 s";
        return Received();
    }

private:
    void ReadLoop() {
        while (!stop_) {
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 5) <= 0) continue;
            char buffer[256];
            const ssize_t n = read(master_, buffer, sizeof buffer);
            if (n > 0) {
                std::lock_guard<std::mutex> lock(mutex_);
                received_.append(buffer, static_cast<size_t>(n));
                for (size_t at; (at = received_.find(kMarker)) != std::string::npos; ++markersRead_)
                    received_.erase(at, kMarker.size());
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    }
    // Writes the marker into the port beside the program; false when the port is held
    // (XOFF) or cannot be opened.
    bool SendMarker() {
        if (master_ < 0 || !reader_.joinable()) return false;
        const int fd = open(slavePath_.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) return false;
        const ssize_t n = write(fd, kMarker.data(), kMarker.size());
        close(fd);
        if (n != static_cast<ssize_t>(kMarker.size())) return false;
        std::lock_guard<std::mutex> lock(mutex_);
        ++markersSent_;
        return true;
    }

    // Whether the slave side takes bytes (writable) or not, within 5 s of real time.
    bool WaitForSlave(bool writable) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < limit) {
            pollfd p{slave_, POLLOUT, 0};
            const bool can = poll(&p, 1, 0) > 0 && (p.revents & POLLOUT);
            if (can == writable) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
    std::thread reader_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::string received_;
    std::string written_;
    bool answering_ = false;
    size_t markersSent_ = 0, markersRead_ = 0;
    static constexpr std::string_view kMarker = "~~zevo-peer-marker~~";
};

// The engraver on COM1 (the peer's port): 9600 baud, 7E1, XON/XOFF, 0.01 mm steps.
inline TMachineRecord MimakiOnPeer() {
    TMachineRecord m{};
    m.MachineType = kMachineMimaki;
    m.PortNumber = 1;
    m.MachineBaud = 9600;
    m.MachineParity = 'E';
    m.MachineStopBits = 1;
    m.MachineByteSize = 7;
    m.MachineHandshake = kHandshakeXonXoff;
    m.StepX = m.StepY = m.StepZ = 0.01f;
    return m;
}

}  // namespace zevo::test
