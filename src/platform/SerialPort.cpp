/*
 * Finds, opens, configures, reads and writes serial devices through termios, ioctl and poll on
 * non-blocking descriptors. SerialDeviceOfPort turns a COM number into a path, and
 * OpenSerialDevice turns the path into the handle that the other functions take, until
 * CloseSerialDevice ends it. ConfigureSerialDevice overwrites the terminal settings, so a caller
 * who wants them back must take GetSerialDeviceState first. One shared SerialPorts object holds
 * the port assignments, the test hooks and the output-queue watch, which follows one handle at a
 * time.
 */
#include "platform/SerialPort.h"

#include <QDir>
#include <QString>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>

#include "platform/SystemInfo.h"
#include "platform/UserSettings.h"

namespace zevo::platform {

// The state functions copy a whole termios into and out of bytes, so the array must be at least as
// large.
static_assert(sizeof(termios) <= sizeof(SerialDeviceState::bytes));

namespace {

struct SerialPorts {
    std::map<uint8_t, std::string> devices;
    // When set, it answers GetSerialModemLines in place of the device, whatever the handle.
    std::function<bool(uint32_t&)> modemFake;
    std::function<void(int, uint8_t)> writeObserver;
    // The output-queue watch of SerialOutputHeld: the handle watched, the queue length
    // last seen and the tick since when it has not gone down.
    int watchedHandle = -1;
    int32_t lastQueued = 0;
    uint32_t queuedSince = 0;
    // The last look at the queue (steady clock) and what it found, for the handle named.
    int lookedHandle = -1;
    // Means nothing while lookedHandle is -1; the same holds for lookedHeld.
    std::chrono::steady_clock::time_point lookedAt;
    bool lookedHeld = false;
};

// Built on first use, so it is ready even for a call made during static initialisation.
SerialPorts& Ports() {
    static SerialPorts ports;
    return ports;
}

// How long, in milliseconds, the output queue may go without shrinking before SerialOutputHeld
// reports a stop.
constexpr uint32_t kHeldQueueMs = 50;

// A speed_t is a code and need not equal the baud rate, hence the table. A rate that is not
// listed, such as 14400, gives false and leaves speed unset.
bool SpeedOfBaud(int32_t baud, speed_t& speed) {
    static const std::pair<int32_t, speed_t> kSpeeds[] = {
        {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},
        {200, B200},       {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
        {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
        {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
        {576000, B576000}, {921600, B921600}};
    for (const auto& [b, s] : kSpeeds) {
        if (b == baud) {
            speed = s;
            return true;
        }
    }
    return false;
}

// The user setting that names the device of COM<port>.
std::string DeviceKey(uint8_t port) { return "Serial/COM" + std::to_string(port); }

// poll() of the device without waiting; 0 when it fails.
short PollEvents(int handle, short events) {
    // poll reports POLLHUP, POLLERR and POLLNVAL even when they are not asked for, so callers may
    // test for them whatever events they pass.
    pollfd p{handle, events, 0};
    int r;
    do {
        r = poll(&p, 1, 0);
    } while (r < 0 && errno == EINTR);
    return r > 0 ? p.revents : 0;
}

}  // namespace

// ---- Which device is "COM<n>" ------------------------------------------------------------

std::string SerialDeviceOfPort(uint8_t port) {
    // COM numbers start at 1. Port 0 would come out below as ttyS-1.
    if (port == 0) return "";
    auto& ports = Ports();
    // An assignment held in memory wins over the stored user setting, and that over the default,
    // where COM1 is ttyS0 and COM3 is ttyS2.
    if (auto it = ports.devices.find(port); it != ports.devices.end()) return it->second;
    std::string device;
    if (ReadUserSetting(DeviceKey(port), device) && !device.empty()) return device;
    return "/dev/ttyS" + std::to_string(port - 1);
}

// Changes the assignment in memory only; an empty device uncovers the stored setting or the
// default again.
void SetSerialDevice(uint8_t port, const std::string& device) {
    if (device.empty())
        Ports().devices.erase(port);
    else
        Ports().devices[port] = device;
}

void StoreSerialDevice(uint8_t port, const std::string& device) {
    if (port == 0) return;
    // An assignment left in memory would hide the setting stored below.
    Ports().devices.erase(port);
    if (device.empty())
        RemoveUserSetting(DeviceKey(port));
    else
        WriteUserSetting(DeviceKey(port), device);
}

std::vector<std::string> ListSerialDevices() {
    std::vector<std::string> devices;
    auto add = [&](const QString& folder, const QStringList& patterns, bool mustOpen) {
        const QDir dir(folder);
        // Device nodes are not regular files, and QDir lists them only with QDir::System.
        for (const QString& name : dir.entryList(patterns, QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
            const std::string path = dir.filePath(name).toStdString();
            if (mustOpen) {
                // A ttyS node can exist with no UART behind it; tcgetattr then fails and the name
                // is left out. O_NONBLOCK keeps the open from waiting for a carrier.
                const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
                termios t{};
                const bool answers = fd >= 0 && tcgetattr(fd, &t) == 0;
                if (fd >= 0) close(fd);
                if (!answers) continue;
            }
            devices.push_back(path);
        }
    };
    // An adapter can appear twice in the list, by its lasting by-id name and by its ttyUSB or
    // ttyACM name.
    add(QStringLiteral("/dev/serial/by-id"), {QStringLiteral("*")}, false);
    add(QStringLiteral("/dev"), {QStringLiteral("ttyUSB*")}, false);
    add(QStringLiteral("/dev"), {QStringLiteral("ttyACM*")}, false);
    add(QStringLiteral("/dev"), {QStringLiteral("ttyS*")}, true);
    return devices;
}

// ---- Opening and settings --------------------------------------------------------------------

int OpenSerialDevice(const std::string& device) {
    if (device.empty()) return -1;
    int fd;
    do {
        // O_NOCTTY keeps the device from becoming the controlling terminal, and O_CLOEXEC keeps
        // started programs from inheriting it. O_NONBLOCK stays in force, so reads and writes
        // return at once instead of waiting.
        fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    // Ordinary files are refused. TIOCEXCL makes further opens of the terminal fail for
    // unprivileged processes.
    if (!isatty(fd) || ioctl(fd, TIOCEXCL) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

void CloseSerialDevice(int handle) {
    if (handle < 0) return;
    // The exclusive mark belongs to the terminal and not to this descriptor, so it is taken off
    // before closing.
    ioctl(handle, TIOCNXCL);
    close(handle);
    // The system reuses descriptor numbers; a port opened later under the same number would
    // otherwise inherit this watch.
    if (Ports().watchedHandle == handle) Ports().watchedHandle = -1;
    if (Ports().lookedHandle == handle) Ports().lookedHandle = -1;
}

SerialDeviceState GetSerialDeviceState(int handle) {
    SerialDeviceState state;
    termios t{};
    if (handle >= 0 && tcgetattr(handle, &t) == 0) {
        std::memcpy(state.bytes.data(), &t, sizeof t);
        // Set only after a successful read, and SetSerialDeviceState refuses a state without it.
        state.valid = true;
    }
    return state;
}

bool SetSerialDeviceState(int handle, const SerialDeviceState& state) {
    if (handle < 0 || !state.valid) return false;
    termios t{};
    std::memcpy(&t, state.bytes.data(), sizeof t);
    return tcsetattr(handle, TCSANOW, &t) == 0;
}

// Works on a local copy and hands it to the device only in the last line, so an unsupported baud
// rate, size, parity or stop-bit count returns false with the device unchanged.
bool ConfigureSerialDevice(int handle, const SerialSettings& settings) {
    termios t{};
    if (handle < 0 || tcgetattr(handle, &t) != 0) return false;
    speed_t speed;
    if (!SpeedOfBaud(settings.baud, speed)) return false;
    tcflag_t size;
    switch (settings.byteSize) {
        case 5: size = CS5; break;
        case 6: size = CS6; break;
        case 7: size = CS7; break;
        case 8: size = CS8; break;
        default: return false;
    }
    // Also sets 8 data bits and clears parity, so it has to come before the size and parity chosen
    // here.
    cfmakeraw(&t);
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | IGNPAR | PARMRK);
    // The size is a bit field and must be emptied first: on Linux an old CS6 combined with CS7
    // would read as CS8.
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    // CREAD turns the receiver on; CLOCAL makes the driver ignore the carrier line.
    t.c_cflag |= size | CREAD | CLOCAL;
    switch (settings.parity) {
        case 'N': break;
        case 'E': t.c_cflag |= PARENB; break;
        case 'O': t.c_cflag |= PARENB | PARODD; break;
        // CMSPAR makes the parity bit constant: 0 (space) without PARODD, 1 (mark) with it.
        case 'S': t.c_cflag |= PARENB | CMSPAR; break;
        case 'M': t.c_cflag |= PARENB | CMSPAR | PARODD; break;
        default: return false;
    }
    switch (settings.stopBits) {
        case 1: break;
        case 2: t.c_cflag |= CSTOPB; break;
        default: return false;
    }
    if (settings.xonXoff) t.c_iflag |= IXON | IXOFF;
    // 17 and 19 are the XON and XOFF characters. They act only when the flags above are set.
    t.c_cc[VSTART] = 17;
    t.c_cc[VSTOP] = 19;
    // With both at 0 a read returns at once, with no bytes if none waits; ReadSerialDeviceByte
    // counts on that.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (cfsetispeed(&t, speed) != 0 || cfsetospeed(&t, speed) != 0) return false;
    return tcsetattr(handle, TCSANOW, &t) == 0;
}

// TIOCMBIS raises just the named lines and leaves the others as they are.
bool RaiseSerialDtrRts(int handle) {
    int bits = TIOCM_DTR | TIOCM_RTS;
    return handle >= 0 && ioctl(handle, TIOCMBIS, &bits) == 0;
}

bool GetSerialModemLines(int handle, uint32_t& lines) {
    // Cleared first, so a fake starts from 0 and a failed query leaves no old bits.
    lines = 0;
    if (Ports().modemFake) return Ports().modemFake(lines);
    int bits = 0;
    if (handle < 0 || ioctl(handle, TIOCMGET, &bits) != 0) return false;
    if (bits & TIOCM_CTS) lines |= kModemCts;
    if (bits & TIOCM_DSR) lines |= kModemDsr;
    return true;
}

void SetModemLinesFake(std::function<bool(uint32_t& lines)> fake) { Ports().modemFake = std::move(fake); }

void SetSerialWriteObserver(std::function<void(int handle, uint8_t byte)> observer) {
    Ports().writeObserver = std::move(observer);
}

// ---- Bytes -------------------------------------------------------------------------------------

int32_t SerialInputCount(int handle) {
    // -1 means the query failed, which a caller must keep apart from 0, an empty queue.
    int n = 0;
    if (handle < 0 || ioctl(handle, FIONREAD, &n) != 0) return -1;
    return n;
}

int32_t SerialOutputQueued(int handle) {
    int n = 0;
    if (handle < 0 || ioctl(handle, TIOCOUTQ, &n) != 0) return -1;
    return n;
}

// A poll that itself fails yields no events and so does not count as gone.
bool SerialPeerGone(int handle) {
    if (handle < 0) return true;
    return (PollEvents(handle, POLLIN | POLLOUT) & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

SerialIo WriteSerialDeviceByte(int handle, uint8_t byte) {
    if (handle < 0) return SerialIo::Gone;
    ssize_t n;
    do {
        n = write(handle, &byte, 1);
    } while (n < 0 && errno == EINTR);
    if (n == 1) {
        // Sees a byte once the driver has accepted it, which can be well before it is on the line.
        // WouldBlock means the byte was not taken and has to be offered again.
        if (Ports().writeObserver) Ports().writeObserver(handle, byte);
        return SerialIo::Done;
    }
    if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK) return SerialIo::WouldBlock;
    return SerialIo::Gone;
}

// byte holds a new value only when the result is Done.
SerialIo ReadSerialDeviceByte(int handle, uint8_t& byte) {
    if (handle < 0) return SerialIo::Gone;
    ssize_t n;
    do {
        n = read(handle, &byte, 1);
    } while (n < 0 && errno == EINTR);
    if (n == 1) return SerialIo::Done;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return SerialIo::WouldBlock;
    // A terminal in raw mode with VMIN 0 reads 0 bytes when none waits; a hung-up one
    // reads 0 bytes or fails for good.
    if (n == 0 && !SerialPeerGone(handle)) return SerialIo::WouldBlock;
    return SerialIo::Gone;
}

bool SerialOutputHeld(int handle) {
    if (handle < 0) return false;
    const short events = PollEvents(handle, POLLOUT);
    // A lost device is not reported as held; a write to it shows that it has gone.
    if (events & (POLLHUP | POLLERR | POLLNVAL)) return false;
    // A pseudo-terminal stopped by XOFF has no room at all.
    if (!(events & POLLOUT)) return true;
    // A UART stopped by XOFF still takes bytes into its queue, which then stops draining.
    // The queue is looked at once a millisecond at most: a stop counts only after
    // kHeldQueueMs without draining, and a look before every byte would be a third of the
    // system calls that send it.
    auto& ports = Ports();
    const auto now = std::chrono::steady_clock::now();
    if (ports.lookedHandle == handle && now - ports.lookedAt < std::chrono::milliseconds(1)) return ports.lookedHeld;
    ports.lookedHandle = handle;
    ports.lookedAt = now;
    // Set before the query, so that the early return below also leaves a valid answer for the next
    // millisecond.
    ports.lookedHeld = false;
    int queued = 0;
    if (ioctl(handle, TIOCOUTQ, &queued) != 0 || queued <= 0) {
        ports.watchedHandle = -1;
        return false;
    }
    const uint32_t tick = TickCountMs();
    // With 40 bytes queued at tick 1000 and still 40 at 1050, the output is held. If the queue
    // falls to 39 at 1040, the period starts again there and 1090 is the earliest stop. A growing
    // queue does not restart it.
    if (ports.watchedHandle != handle || queued < ports.lastQueued) {
        ports.watchedHandle = handle;
        ports.queuedSince = tick;
    }
    ports.lastQueued = queued;
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x22 is 50.
    ports.lookedHeld = tick - ports.queuedSince >= kHeldQueueMs;
    return ports.lookedHeld;
}

void PurgeSerialDevice(int handle, bool output, bool input) {
    if (handle < 0 || !(output || input)) return;
    tcflush(handle, output && input ? TCIOFLUSH : output ? TCOFLUSH : TCIFLUSH);
    // Throwing the output away makes the queue length seen before and the remembered answer out of
    // date, so both looks start afresh.
    if (output && Ports().watchedHandle == handle) Ports().watchedHandle = -1;
    if (output && Ports().lookedHandle == handle) Ports().lookedHandle = -1;
}

// Closes no handle and leaves the stored user settings alone. lookedAt and lookedHeld need no
// reset, since they are not read while lookedHandle is -1.
void ResetSerialPorts() {
    auto& ports = Ports();
    ports.devices.clear();
    ports.modemFake = nullptr;
    ports.writeObserver = nullptr;
    ports.watchedHandle = -1;
    ports.lookedHandle = -1;
    ports.lastQueued = 0;
    ports.queuedSince = 0;
}

}  // namespace zevo::platform
