/*
 * Tests the live-data wire format and the server end to end over real AF_UNIX datagram sockets in
 * a temporary folder. The fixture creates a server at "livedata" and registers clients through
 * TestClient, a raw socket whose reads carry kernel timestamps so datagrams sent to different
 * clients can be merged in order. serveUntil plays the frame, polling fd() and calling serve(),
 * for tests whose sockets cannot take everything at once. Cases cover encoding and rounding, the
 * client table, per-client order and modes, dropping gone clients, queue limits for clients that
 * stop reading, and refusals beyond kMaxClients.
 */
#include "talvodesk/core/livedata/LiveDataServer.h"

#include "talvodata/tests/support/FakeEvent.h"
#include "talvodata/tests/support/ShotBuilder.h"
#include "talvodata/tests/support/TraceBuilder.h"

#include "platform/com/Bstr.h"
#include "platform/fs/tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace talvodesk {
namespace {

using platform::fs::testing::TemporaryFolder;
using Bytes = std::vector<std::uint8_t>;

/// An outside program's socket, written against the system calls alone. It asks the kernel to stamp each datagram
/// with the moment it was sent, so that a test can tell the order of datagrams sent to different clients.
class TestClient {
public:
    explicit TestClient(const std::filesystem::path& path) : m_path(path)
    {
        // Close-on-exec keeps the descriptor out of child processes; binding at the path gives the
        // server a sender address to register.
        m_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const sockaddr_un address = addressOf(path);
        EXPECT_EQ(0, ::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)));
        const int on = 1;
        // Each datagram then carries an SCM_TIMESTAMPNS control message, which drain() reads.
        EXPECT_EQ(0, ::setsockopt(m_fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof(on)));
    }
    ~TestClient() { close(); }
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    /// Sends "TALVO:REGISTER" with the mode to the program's socket.
    void registerAt(const std::filesystem::path& server, std::int32_t mode) const
    {
        // Encoded with LiveDataDatagram, as the server's own datagrams are, with the mode in
        // wParam.
        const LiveDataDatagram datagram(LiveDataMessage::Register, static_cast<std::uint32_t>(mode), 0);
        const sockaddr_un address = addressOf(server);
        // A short or failed sendto fails the test instead of letting a registration go missing
        // without notice.
        EXPECT_EQ(static_cast<ssize_t>(datagram.bytes().size()),
                  ::sendto(m_fd, datagram.bytes().data(), datagram.bytes().size(), 0,
                           reinterpret_cast<const sockaddr*>(&address), sizeof(address)));
    }

    struct Received {
        std::int64_t sentAt;
        Bytes bytes;
    };
    /// Everything waiting, without blocking.
    std::vector<Received> drain() const
    {
        std::vector<Received> received;
        for (;;) {
            // 64 bytes exceed every datagram here; the longest, a heartbeat, is 15 name bytes, a
            // NUL and two 4-byte words, 24 in all.
            Bytes bytes(64);
            iovec part{bytes.data(), bytes.size()};
            // Room for exactly one timestamp control message, aligned as cmsghdr requires.
            alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
            msghdr message{};
            message.msg_iov = &part;
            message.msg_iovlen = 1;
            message.msg_control = control;
            message.msg_controllen = sizeof(control);
            // MSG_DONTWAIT makes recvmsg fail instead of block once nothing waits, which is the
            // loop's only exit.
            const ssize_t size = ::recvmsg(m_fd, &message, MSG_DONTWAIT);
            if (size < 0) {
                return received;
            }
            bytes.resize(static_cast<std::size_t>(size));
            timespec stamp{};
            const cmsghdr* header = CMSG_FIRSTHDR(&message);
            EXPECT_TRUE(header && header->cmsg_type == SCM_TIMESTAMPNS);
            if (header) {
                std::memcpy(&stamp, CMSG_DATA(header), sizeof(stamp));
            }
            // Seconds times 1e9 plus nanoseconds, one integer so stamps compare directly.
            received.push_back({stamp.tv_sec * 1000000000LL + stamp.tv_nsec, std::move(bytes)});
        }
    }

    /// Blocks until `count` datagrams came or `patience` passed, as a program reading on a thread of its own.
    std::vector<Bytes> read(std::size_t count, std::chrono::milliseconds patience) const
    {
        std::vector<Bytes> bytes;
        const auto deadline = std::chrono::steady_clock::now() + patience;
        // Polls in 10 ms steps and drains everything each time, so it can return more than count
        // when more arrive together.
        while (bytes.size() < count && std::chrono::steady_clock::now() < deadline) {
            pollfd watched{m_fd, POLLIN, 0};
            if (::poll(&watched, 1, 10) > 0) {
                for (auto& more : drainBytes()) {
                    bytes.push_back(std::move(more));
                }
            }
        }
        return bytes;
    }

    std::vector<Bytes> drainBytes() const
    {
        std::vector<Bytes> bytes;
        for (auto& one : drain()) {
            bytes.push_back(std::move(one.bytes));
        }
        return bytes;
    }

    /// The program ends without removing its socket file.
    void close()
    {
        // Closing twice is harmless; the socket file stays, which the tests use for a client whose
        // file outlives its socket.
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    std::string address() const { return m_path.string(); }

private:
    static sockaddr_un addressOf(const std::filesystem::path& path)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The zero-initialised struct keeps the last byte NUL; a longer path would be cut short.
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        return address;
    }

    std::filesystem::path m_path;
    int m_fd = -1;
};

// Expected bytes built apart from LiveDataDatagram: name, NUL, then wParam and lParam
// little-endian, so lParam 0xFFF60019 ends 19 00 F6 FF.
Bytes wire(std::string_view name, std::uint32_t wParam, std::uint32_t lParam)
{
    Bytes bytes(name.begin(), name.end());
    bytes.push_back(0);
    for (const std::uint32_t word : {wParam, lParam}) {
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<std::uint8_t>(word >> shift));
        }
    }
    return bytes;
}

// What the frame does when the server's descriptor turns readable, until `done` or five seconds passed.
template <typename Done> bool serveUntil(LiveDataServer& server, Done done)
{
    // Returns false after five seconds so a stalled delivery fails the test instead of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        pollfd watched{server.fd(), POLLIN, 0};
        // 10 ms polls on the server's descriptor, serving only when it is readable.
        if (::poll(&watched, 1, 10) > 0) {
            server.serve();
        }
    }
    return true;
}

// The datagrams of a batch: each sample's point, then its trigger reading.
std::vector<Bytes> pointsAndReadings(IAimingTrace& trace, LONG first, LONG count, LONG trigger)
{
    std::vector<Bytes> expected;
    // Assumes every sample is valid and has a readable reading, as traceWithReadings builds them.
    for (LONG i = first; i < first + count; ++i) {
        float x = 0.0F;
        float y = 0.0F;
        LONG reading = 0;
        EXPECT_EQ(S_OK, trace.get_x(i, &x));
        EXPECT_EQ(S_OK, trace.get_y(i, &y));
        EXPECT_EQ(S_OK, trace.get_UserData(trigger, i, &reading));
        expected.push_back(wire("TALVO:POINT", 0, makeLong(toTwentieths(x), toTwentieths(y))));
        expected.push_back(wire("TALVO:TRIGGER", static_cast<std::uint32_t>(reading), 0));
    }
    return expected;
}

// A trace of `count` samples whose trigger reading is the sample's index.
platform::com::ComPtr<talvodata::CAimingTrace> traceWithReadings(int count, LONG& trigger)
{
    // Adds the "_trigger" column whose index PostPoints looks up, then fills it.
    auto trace = talvodata::testsupport::TraceBuilder(200).samples(count).build();
    EXPECT_EQ(S_OK, trace->AddUserData(platform::com::Bstr("_trigger").get(), &trigger));
    for (LONG i = 0; i < count; ++i) {
        EXPECT_EQ(S_OK, trace->put_UserData(trigger, i, i));
    }
    return trace;
}

std::vector<std::string>& failuresLogged()
{
    // Function-local static shared by every test; each logging test clears it first and installs a
    // logger that appends error details.
    static std::vector<std::string> logged;
    return logged;
}

class LiveDataServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets its own server socket under a fresh temporary folder.
        auto created = LiveDataServer::create(m_folder / "livedata");
        ASSERT_TRUE(created);
        m_server = std::move(*created);
    }

    std::unique_ptr<TestClient> client(const std::string& name, std::int32_t mode)
    {
        auto made = std::make_unique<TestClient>(m_folder / name);
        made->registerAt(m_folder / "livedata", mode);
        // The registration is already waiting at the server's socket after sendto, so this one
        // serve() handles it before the client is returned.
        m_server->serve();
        return made;
    }

    TemporaryFolder m_folder;
    std::unique_ptr<LiveDataServer> m_server;
};

TEST(LiveDataMessageTest, PositionsAndResultsRoundAsTheProcessorDoes)
{
    const struct {
        float value;
        std::uint16_t twentieths;
    } positions[] = {
        {1.23f, 25},        // 24.6
        {-0.5f, 0xFFF6},    // -10
        {0.025f, 0},        // A tie after the single-precision step: 0.5 goes to even.
        {0.075f, 2},        // 1.5
        {0.125f, 2},        // 2.5
        {1638.35f, 32767},  // The largest that fits.
        {1638.4f, 0x8000},  // Wraps.
        {-1638.4f, 0x8000}, // The smallest that fits.
        {1638.45f, 0x8001}, {3276.8f, 0}, {NAN, 0}, {3.0e9f, 0},
    };
    // The expectations pin rounding of the value times 20 to even after the single-precision step,
    // the wrap past 1638.35, and 0 for NaN and values far out of range.
    for (const auto& c : positions) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(c.twentieths, toTwentieths(c.value));
    }
    const struct {
        float result;
        std::int32_t tenths;
    } results[] = {{10.4f, 104}, {9.7f, 97}, {10.45f, 104}, {10.55f, 106}, {0.0f, 0}, {-1.25f, -12}};
    // Tenths are expected to round to the nearest, with -1.25 making -12.5 and landing on -12.
    for (const auto& c : results) {
        SCOPED_TRACE(c.result);
        EXPECT_EQ(c.tenths, toTenths(c.result));
    }
    // x lands in the low word and y in the high: 25 is 0x0019 and -10 is 0xFFF6.
    EXPECT_EQ(0xFFF60019u, makeLong(toTwentieths(1.23f), toTwentieths(-0.5f)));
}

TEST(LiveDataMessageTest, DatagramsAreNameNulAndTwoLittleEndianWords)
{
    const LiveDataDatagram point(LiveDataMessage::Point, 0, 0xFFF60019u);
    // Name, NUL, four zero bytes of wParam, then lParam 0xFFF60019 least significant byte first.
    const Bytes expected{'T', 'A', 'L', 'V', 'O', ':', 'P', 'O', 'I', 'N', 'T', 0, 0, 0, 0, 0, 0x19, 0, 0xF6, 0xFF};
    EXPECT_EQ(expected, Bytes(point.bytes().begin(), point.bytes().end()));

    // Every message type survives an encode and decode with both words intact.
    for (const auto message : {LiveDataMessage::Register, LiveDataMessage::State, LiveDataMessage::Point,
                               LiveDataMessage::Shot, LiveDataMessage::Trigger, LiveDataMessage::HeartBeat}) {
        const LiveDataDatagram datagram(message, 0x01020304u, 0xA0B0C0D0u);
        const auto packet = decodeLiveData(datagram.bytes());
        ASSERT_TRUE(packet);
        EXPECT_EQ(message, packet->message);
        EXPECT_EQ(0x01020304u, packet->wParam);
        EXPECT_EQ(0xA0B0C0D0u, packet->lParam);
    }
    Bytes longer = wire("TALVO:STATE", 1, 0);
    longer.push_back(0);
    // Rejected: one byte too many, two too few, a name with an extra letter, and nothing at all.
    for (const auto& bad : {longer, Bytes(longer.begin(), longer.end() - 2), wire("TALVO:STATES", 1, 0), Bytes{}}) {
        EXPECT_FALSE(decodeLiveData(bad));
    }
}

TEST_F(LiveDataServerTest, RegistrationsKeepOneEntryPerClientInAddressOrder)
{
    // b registers before a, yet the table lists a first by address; a's second registration
    // changes its mode to 3, b's 0 removes it, and the 0 from never changes nothing.
    const auto b = client("b", 1);
    const auto a = client("a", 1);
    a->registerAt(m_folder / "livedata", 3);
    b->registerAt(m_folder / "livedata", 0);
    const auto never = std::make_unique<TestClient>(m_folder / "never");
    never->registerAt(m_folder / "livedata", 0);
    m_server->serve();
    EXPECT_EQ((std::vector<std::pair<std::string, LONG>>{{a->address(), 3}}), m_server->clients());

    // Any nonzero mode is kept, even -7; "nobody" has no socket file, so its connect fails and it
    // is not added.
    m_server->registerClient(b->address(), -7);
    m_server->registerClient((m_folder / "nobody").string(), 1);
    EXPECT_EQ((std::vector<std::pair<std::string, LONG>>{{a->address(), 3}, {b->address(), -7}}), m_server->clients());
}

TEST_F(LiveDataServerTest, ClientsReceiveTheirMessagesInClientOrderWithExactBytes)
{
    const auto everyPoint = client("a", 3);
    const auto statesOnly = client("b", 1);
    // 118 filler samples, then a valid point at 118, an invalid sample at 119 and a point at 120;
    // PostPoints with count 3 covers these last three.
    auto trace =
        talvodata::testsupport::TraceBuilder(200).samples(118).point(123, -50).invalid().point(-163840, 0).build();
    LONG trigger = 0;
    ASSERT_EQ(S_OK, trace->AddUserData(platform::com::Bstr("_trigger").get(), &trigger));
    ASSERT_EQ(S_OK, trace->put_UserData(trigger, 118, 1));
    // A reading of -2 arrives as 0xFFFFFFFE in wParam.
    ASSERT_EQ(S_OK, trace->put_UserData(trigger, 120, -2));
    auto event = platform::com::makeComObject<talvodata::testing::FakeEvent>();
    auto shot = talvodata::testing::ShotBuilder(event.get()).result(9.7f).build();

    // The 2 right after the 1 is skipped, so the expected list holds one 2 per client.
    m_server->PostState(1);
    m_server->PostState(2);
    m_server->PostPoints(trace.get(), 3);
    m_server->PostShot(shot.get());
    m_server->PostHeartBeat();
    m_server->PostState(5);

    std::vector<std::pair<char, Bytes>> merged;
    std::vector<std::pair<std::int64_t, std::pair<char, Bytes>>> stamped;
    // a is drained first, so the stable sort on the kernel stamps keeps a ahead of b on equal
    // stamps and each client's datagrams in arrival order.
    for (const auto& [name, socket] : {std::pair{'a', everyPoint.get()}, std::pair{'b', statesOnly.get()}}) {
        for (auto& received : socket->drain()) {
            stamped.push_back({received.sentAt, {name, std::move(received.bytes)}});
        }
    }
    std::stable_sort(stamped.begin(), stamped.end(),
                     [](const auto& left, const auto& right) { return left.first < right.first; });
    for (auto& one : stamped) {
        merged.push_back(std::move(one.second));
    }
    const Bytes shotBytes = wire("TALVO:SHOT", 97, makeLong(194, 0));
    // b, in mode 1, gets states, the shot and the heartbeat but no points or readings.
    const std::vector<std::pair<char, Bytes>> expected{
        {'a', wire("TALVO:STATE", 1, 0)},
        {'a', wire("TALVO:STATE", 2, 0)},
        {'b', wire("TALVO:STATE", 1, 0)},
        {'b', wire("TALVO:STATE", 2, 0)},
        {'a', wire("TALVO:POINT", 0, makeLong(25, 0xFFF6))}, // Index 118; 119 is invalid.
        {'a', wire("TALVO:TRIGGER", 1, 0)},
        {'a', wire("TALVO:POINT", 0, makeLong(0x8000, 0))}, // -1638.4 mm
        {'a', wire("TALVO:TRIGGER", 0xFFFFFFFEu, 0)},
        {'a', shotBytes},
        {'b', shotBytes},
        {'a', wire("TALVO:HEARTBEAT", 0, 0)},
        {'b', wire("TALVO:HEARTBEAT", 0, 0)},
        {'a', wire("TALVO:STATE", 5, 0)},
        {'b', wire("TALVO:STATE", 5, 0)},
    };
    EXPECT_EQ(expected, merged);
}

TEST_F(LiveDataServerTest, PointBatchesStartAtTheFirstReadableSample)
{
    const auto everyPoint = client("a", 3);
    // Two points and no "_trigger" column, so only point datagrams are expected.
    auto trace = talvodata::testsupport::TraceBuilder(200).point(20, 0).point(40, 0).build();
    const struct {
        long count;
        std::vector<Bytes> expected;
    } cases[] = {
        {1, {wire("TALVO:POINT", 0, 8)}},
        {2, {wire("TALVO:POINT", 0, 4), wire("TALVO:POINT", 0, 8)}},
        {5, {wire("TALVO:POINT", 0, 4), wire("TALVO:POINT", 0, 8)}},
        {0, {}},
    };
    // Count 1 sends the newest sample, 2 and 5 both send the two there are, and 0 sends nothing;
    // each case drains before the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        m_server->PostPoints(trace.get(), c.count);
        EXPECT_EQ(c.expected, everyPoint->drainBytes()) << "no trigger readings without \"_trigger\" data";
    }
}

TEST_F(LiveDataServerTest, AClientWhoseSocketIsGoneIsDropped)
{
    // a closes but keeps its socket file, b closes and loses it; the one heartbeat send finds both
    // gone.
    auto closed = client("a", 1);
    auto closedAndRemoved = client("b", 1);
    const auto alive = client("c", 1);
    closed->close();
    closedAndRemoved->close();
    std::filesystem::remove(m_folder / "b");
    m_server->PostHeartBeat();
    EXPECT_EQ((std::vector<std::pair<std::string, LONG>>{{alive->address(), 1}}), m_server->clients());
    EXPECT_EQ(std::vector<Bytes>{wire("TALVO:HEARTBEAT", 0, 0)}, alive->drainBytes());
}

TEST_F(LiveDataServerTest, AClientThatNeverReadsBlocksNeitherTheProgramNorOtherClients)
{
    const auto stuck = client("a", 3);
    const auto reading = client("b", 3);
    auto trace = talvodata::testsupport::TraceBuilder(200).samples(10).build();
    // Each batch is 10 points without readings; the reading client gets all 10 straight from the
    // post, without serve(), while the stuck client's socket fills and its queue takes the rest.
    for (int batch = 0; batch < 100; ++batch) {
        m_server->PostPoints(trace.get(), 10);
        EXPECT_EQ(10u, reading->drainBytes().size());
    }
    EXPECT_EQ(2u, m_server->clients().size()) << "a full queue keeps its client";
    EXPECT_FALSE(stuck->drainBytes().empty());
}

TEST_F(LiveDataServerTest, BatchOf200PointsReachesAClientReadingOnItsOwnThreadCompleteAndInOrder)
{
    const auto reading = client("a", 3);
    LONG trigger = 0;
    // 200 samples with readings make 400 datagrams; whatever the socket does not take at once is
    // sent by serve() as the set reports it writable.
    auto trace = traceWithReadings(200, trigger);
    const std::vector<Bytes> expected = pointsAndReadings(*trace, 0, 200, trigger);
    std::atomic<bool> done{false};
    std::vector<Bytes> received;
    // The reader blocks on its own thread, as an outside program would, while this thread posts
    // and serves.
    std::thread reader([&] {
        received = reading->read(expected.size(), std::chrono::seconds(5));
        done = true;
    });
    m_server->PostPoints(trace.get(), 200);
    EXPECT_TRUE(serveUntil(*m_server, [&] { return done.load(); }));
    reader.join();
    ASSERT_EQ(expected.size(), received.size());
    EXPECT_TRUE(expected == received) << "in order";
}

TEST_F(LiveDataServerTest, AClientThatStopsReadingLosesOnlyItsOwnOldestMessages)
{
    const auto stuck = client("a", 3);
    const auto reading = client("b", 3);
    LONG trigger = 0;
    auto trace = traceWithReadings(50, trigger);
    const std::vector<Bytes> batch = pointsAndReadings(*trace, 0, 50, trigger);
    constexpr int kBatches = 60; // Far more than the stuck client's queue holds.
    // Each batch is 50 points and 50 readings, 100 datagrams, so 60 batches make 6000, far past
    // the 4196 the check asks for.
    static_assert(kBatches * 100 > LiveDataServer::kClientQueueLimit + 100);
    for (int i = 0; i < kBatches; ++i) {
        m_server->PostPoints(trace.get(), 50);
        std::vector<Bytes> got;
        // The reading client must get each batch whole and in order before the next is posted,
        // while the stuck one falls behind.
        EXPECT_TRUE(serveUntil(*m_server, [&] {
            for (auto& more : reading->drainBytes()) {
                got.push_back(std::move(more));
            }
            return got.size() >= batch.size();
        }));
        ASSERT_EQ(batch.size(), got.size()) << "batch " << i;
        ASSERT_TRUE(batch == got) << "batch " << i;
    }
    EXPECT_EQ(2U, m_server->clients().size());

    // Reading at last, the stuck client finds what its socket held, then the newest of its queue: the oldest of
    // the rest were let go.
    std::vector<Bytes> late = stuck->drainBytes();
    // early counts what the stuck socket had buffered, which must match the start of the first
    // batch; serving must then bring exactly kClientQueueLimit more, ending with the last batch's
    // last datagram.
    const std::size_t early = late.size();
    EXPECT_TRUE(serveUntil(*m_server, [&] {
        for (auto& more : stuck->drainBytes()) {
            late.push_back(std::move(more));
        }
        return late.size() >= early + LiveDataServer::kClientQueueLimit;
    }));
    ASSERT_EQ(early + LiveDataServer::kClientQueueLimit, late.size());
    EXPECT_TRUE(std::equal(late.begin(), late.begin() + static_cast<std::ptrdiff_t>(early), batch.begin()));
    EXPECT_EQ(batch.back(), late.back());
    EXPECT_TRUE(stuck->drainBytes().empty());
}

TEST_F(LiveDataServerTest, ARegistrationBeyondTheClientLimitIsRefusedAndLogged)
{
    failuresLogged().clear();
    // The logger keeps only failure details so the refusal can be counted and matched by address.
    platform::setFailureLogger([](const platform::Error& error) { failuresLogged().push_back(error.detail); });
    std::vector<std::unique_ptr<TestClient>> clients;
    // kMaxClients + 1 registrations, c100 to c132; the three-digit suffixes sort in registration
    // order, so the last table entry is the 32nd client and the 33rd is refused.
    for (std::size_t i = 0; i <= LiveDataServer::kMaxClients; ++i) {
        clients.push_back(client("c" + std::to_string(100 + i), 1));
    }
    platform::setFailureLogger(nullptr);
    const auto table = m_server->clients();
    EXPECT_EQ(LiveDataServer::kMaxClients, table.size());
    EXPECT_EQ(table.back().first, clients[LiveDataServer::kMaxClients - 1]->address());
    ASSERT_EQ(1U, failuresLogged().size());
    EXPECT_NE(std::string::npos, failuresLogged()[0].find(clients.back()->address()));

    // A registered client may still change its mode, and one that leaves makes room.
    m_server->registerClient(clients[0]->address(), 3);
    m_server->registerClient(clients[1]->address(), 0);
    m_server->registerClient(clients.back()->address(), 1);
    EXPECT_EQ(LiveDataServer::kMaxClients, m_server->clients().size());
    // front is c100, whose mode changed to 3.
    EXPECT_EQ(3, m_server->clients().front().second);
}

TEST_F(LiveDataServerTest, ClientsThatVanishWhileIdleMakeRoomAndARefusalIsLoggedOncePerClient)
{
    failuresLogged().clear();
    platform::setFailureLogger([](const platform::Error& error) { failuresLogged().push_back(error.detail); });
    // A burst of registrations, then every one of those programs ends; no practice runs, nothing is posted.
    std::vector<std::unique_ptr<TestClient>> vanished;
    for (std::size_t i = 0; i < LiveDataServer::kMaxClients; ++i) {
        vanished.push_back(client("v" + std::to_string(100 + i), 1));
    }
    ASSERT_EQ(LiveDataServer::kMaxClients, m_server->clients().size());
    // Every vanished client closes its socket; half also lose their socket file, so pruning has to
    // catch both kinds.
    for (std::size_t i = 0; i < vanished.size(); ++i) {
        vanished[i]->close();
        if (i % 2 == 0) {
            std::filesystem::remove(m_folder / ("v" + std::to_string(100 + i)));
        }
    }
    // The newcomer finds the table full and prunes it during registration; nothing has been
    // posted, and nothing is logged.
    const auto newcomer = client("new", 1);
    EXPECT_EQ((std::vector<std::pair<std::string, LONG>>{{newcomer->address(), 1}}), m_server->clients());
    m_server->PostHeartBeat();
    EXPECT_EQ(std::vector<Bytes>{wire("TALVO:HEARTBEAT", 0, 0)}, newcomer->drainBytes());
    EXPECT_TRUE(failuresLogged().empty());

    // With the table full of clients that live, a newcomer that keeps asking is refused, and logged once.
    std::vector<std::unique_ptr<TestClient>> alive;
    // 31 live clients join the newcomer to fill all 32 places.
    for (std::size_t i = 1; i < LiveDataServer::kMaxClients; ++i) {
        alive.push_back(client("a" + std::to_string(100 + i), 1));
    }
    const auto refused = std::make_unique<TestClient>(m_folder / "refused");
    const auto other = std::make_unique<TestClient>(m_folder / "other");
    // Fifty rounds of two refused registrations, each round handled by one serve(), log each
    // address once, in the order they were first refused.
    for (int k = 0; k < 50; ++k) {
        refused->registerAt(m_folder / "livedata", 1);
        other->registerAt(m_folder / "livedata", 1);
        m_server->serve();
    }
    platform::setFailureLogger(nullptr);
    EXPECT_EQ(LiveDataServer::kMaxClients, m_server->clients().size());
    ASSERT_EQ(2U, failuresLogged().size());
    EXPECT_NE(std::string::npos, failuresLogged()[0].find(refused->address()));
    EXPECT_NE(std::string::npos, failuresLogged()[1].find(other->address()));
}

} // namespace
} // namespace talvodesk
