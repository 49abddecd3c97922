/*
 * Serves live-data datagrams to client sockets from one owner thread. create() binds the program's
 * datagram socket and watches it in a socket set whose single descriptor the frame polls; serve()
 * reads registrations from that socket and resumes sending to client sockets the set reports
 * writable. Each registration becomes an entry in an address-ordered map with its own connected
 * socket, mode and bounded queue. The Post methods turn states, trace samples, shots and
 * heartbeats into datagrams; post() queues them for clients whose mode wants them, and send()
 * drains each queue as far as its socket takes, watching it when full and dropping it when gone.
 */
#include "talvodesk/core/livedata/LiveDataServer.h"

#include "platform/com/Bstr.h"
#include "platform/fs/UserFolders.h"
#include "platform/ipc/DatagramSocket.h"
#include "platform/ipc/SocketSet.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>

namespace talvodesk {

namespace {

constexpr std::size_t kMaxRegistrationsPerCall = 64;

} // namespace

platform::Result<std::filesystem::path> LiveDataServer::defaultSocketPath()
{
    auto folder = platform::fs::runtimeFolder();
    if (!folder) {
        return folder.error();
    }
    return *folder / kLiveDataSocketName;
}

platform::Result<std::unique_ptr<LiveDataServer>> LiveDataServer::create(const std::filesystem::path& socketPath)
{
    auto socket = platform::ipc::DatagramSocket::bind(socketPath);
    if (!socket) {
        return socket.error();
    }
    auto watched = platform::ipc::SocketSet::create();
    if (!watched) {
        return watched.error();
    }
    // Watched for readability only, so waiting registrations are what makes this socket turn the
    // set's descriptor readable. On failure the bound socket and the set are released as their
    // unique_ptrs go out of scope.
    if (!(*watched)->watch((*socket)->fd(), /*readable=*/true, /*writable=*/false)) {
        return platform::Error{E_FAIL, "cannot watch the live-data socket"};
    }
    // Plain new because the constructor is private, which std::make_unique cannot reach.
    return std::unique_ptr<LiveDataServer>(new LiveDataServer(std::move(*socket), std::move(*watched)));
}

LiveDataServer::LiveDataServer(std::unique_ptr<platform::ipc::DatagramSocket> socket,
                               std::unique_ptr<platform::ipc::SocketSet> watched)
    : m_socket(std::move(socket)), m_watched(std::move(watched))
{
}

LiveDataServer::~LiveDataServer() = default;

int LiveDataServer::fd() const
{
    // The set's descriptor rather than the bound socket's, so one descriptor covers both waiting
    // registrations and client sockets that can take more.
    return m_watched->fd();
}

void LiveDataServer::serve()
{
    m_ownerThread.assertOwnerThread();
    // Each ready descriptor is either the program's socket, meaning registrations wait, or a
    // client socket watched for writability after a send found it full.
    for (const auto& ready : m_watched->ready()) {
        if (ready.fd == m_socket->fd()) {
            processRegistrations();
            continue;
        }
        // Linear search over at most kMaxClients entries; a descriptor whose client was erased
        // earlier in this walk matches nothing and is ignored.
        const auto client = std::ranges::find_if(
            m_clients, [fd = ready.fd](const auto& entry) { return entry.second.socket->fd() == fd; });
        if (client != m_clients.end()) {
            (void)send(client); // Only a walk over the clients needs the next one.
        }
    }
}

void LiveDataServer::processRegistrations()
{
    // Bounded, so that a flood of datagrams cannot hold the frame's thread; the rest wait for the next call.
    for (std::size_t i = 0; i < kMaxRegistrationsPerCall; ++i) {
        // A receive that yields no datagram ends the batch before the cap.
        const auto datagram = m_socket->receive();
        if (!datagram) {
            return;
        }
        const auto packet = decodeLiveData(datagram->bytes);
        // Undecodable datagrams, any message other than Register, and senders without an address
        // are dropped without a trace. The mode travels in wParam and is reinterpreted as a signed
        // LONG.
        if (packet && packet->message == LiveDataMessage::Register && !datagram->sender.empty()) {
            registerClient(datagram->sender, static_cast<LONG>(packet->wParam));
        }
    }
}

void LiveDataServer::registerClient(const std::string& address, LONG mode)
{
    m_ownerThread.assertOwnerThread();
    // Erasing an unknown address changes nothing, so a 0 from a program that never registered is
    // harmless.
    if (mode == 0) {
        m_clients.erase(address); // Closing its socket takes it out of the watched set.
        return;
    }
    // A known address keeps its socket, queue and send state; only the mode changes, and this is
    // allowed even while the table is full.
    if (const auto found = m_clients.find(address); found != m_clients.end()) {
        found->second.mode = mode;
        return;
    }
    if (m_clients.size() >= kMaxClients) {
        // A client that has gone is noticed by a send, and an idle program sends nothing: look before refusing.
        std::erase_if(m_clients,
                      [](const auto& entry) { return platform::ipc::DatagramSocket::nothingReceivesAt(entry.first); });
    }
    if (m_clients.size() >= kMaxClients) {
        refuseOnce(address);
        return;
    }
    // A failed connect, such as to an address with no socket file, leaves the client out without
    // logging anything.
    auto socket = platform::ipc::DatagramSocket::connect(address);
    if (socket) {
        // Forgetting an earlier refusal lets a later refusal of the same address be logged again.
        m_refused.erase(address);
        // New entries start not waiting and with room kMostOffered, so the first send offers up to
        // 64 datagrams.
        m_clients.emplace(address, Client{mode, std::move(*socket), {}});
    }
}

void LiveDataServer::refuseOnce(const std::string& address)
{
    // A refused client asks again and again: one line each, and a flood of new addresses is remembered only so far.
    if (!m_refused.insert(address).second) {
        return;
    }
    // Past the limit the set is emptied and keeps only this address, bounding memory; addresses
    // forgotten this way are logged again if refused again.
    if (m_refused.size() > kRefusalsRemembered) {
        m_refused.clear();
        m_refused.insert(address);
    }
    // Only logged: the refused client is not answered.
    (void)platform::reportFailure(platform::Error{E_ACCESSDENIED, "live data: " + std::to_string(kMaxClients) +
                                                                      " clients already, refused " + address});
}

std::vector<std::pair<std::string, LONG>> LiveDataServer::clients() const
{
    std::vector<std::pair<std::string, LONG>> table;
    // Map order is std::string comparison of the addresses, which is also the order post() walks
    // the clients.
    for (const auto& [address, client] : m_clients) {
        table.emplace_back(address, client.mode);
    }
    return table;
}

void LiveDataServer::PostState(int state)
{
    // Any state other than 1 clears the flag, the skipped 2 included: the sequence 1, 2, 2 sends 1
    // and 2, skips the first posted 2, then sends the second 2.
    const bool alreadySent = state == 2 && m_stateTwoSent;
    m_stateTwoSent = state == 1;
    if (alreadySent) {
        return;
    }
    // Both datagrams go out in one post() call, so each client receives 1 and 2 before the next
    // client gets either.
    std::vector<LiveDataDatagram> datagrams{{LiveDataMessage::State, static_cast<std::uint32_t>(state), 0}};
    if (state == 1) {
        datagrams.emplace_back(LiveDataMessage::State, 2, 0);
    }
    post(datagrams, /*everyPointOnly=*/false);
}

void LiveDataServer::PostPoints(IAimingTrace* trace, long count)
{
    LONG first = 0;
    LONG last = 0;
    // A null trace, a count of zero or less, or a failed read of either bound posts nothing.
    if (!trace || count <= 0 || FAILED(trace->get_First(&first)) || FAILED(trace->get_Last(&last))) {
        return;
    }
    LONG trigger = -1;
    const platform::com::Bstr triggerName("_trigger");
    // Without a readable "_trigger" column the index stays -1, and the check below then adds no
    // trigger readings.
    if (FAILED(trace->GetUserData(triggerName.get(), &trigger))) {
        trigger = -1;
    }
    // A batch larger than what the trace still holds starts at its oldest sample.
    const LONG begin = count > static_cast<long>(last) - first + 1 ? first : static_cast<LONG>(last - count + 1);
    // With first 0 and last 1, a count of 5 exceeds the two samples and begins at 0, while a count
    // of 1 begins at 1.
    std::vector<LiveDataDatagram> datagrams;
    for (LONG i = begin; i <= last; ++i) {
        VARIANT_BOOL valid = VARIANT_FALSE;
        float x = 0.0f;
        float y = 0.0f;
        // An invalid sample, or one whose coordinates cannot be read, sends neither its point nor
        // its trigger reading.
        if (FAILED(trace->get_ValidCoordinate(i, &valid)) || valid != VARIANT_TRUE || FAILED(trace->get_x(i, &x)) ||
            FAILED(trace->get_y(i, &y))) {
            continue;
        }
        // Positions go in twentieths packed into lParam, x in the low word and y in the high word;
        // wParam stays 0.
        datagrams.emplace_back(LiveDataMessage::Point, 0, makeLong(toTwentieths(x), toTwentieths(y)));
        LONG reading = 0;
        // Each reading directly follows its own point, so a client sees point, reading, point,
        // reading in sample order.
        if (trigger > 0 && SUCCEEDED(trace->get_UserData(trigger, i, &reading))) {
            datagrams.emplace_back(LiveDataMessage::Trigger, static_cast<std::uint32_t>(reading), 0);
        }
    }
    // Only clients in kEveryPointMode receive points and readings.
    post(datagrams, /*everyPointOnly=*/true);
}

void LiveDataServer::PostShot(IShot* shot)
{
    float result = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    if (!shot || FAILED(shot->get_Result(&result)) || FAILED(shot->Breach(&x, &y))) {
        return;
    }
    // The result goes in tenths in wParam and the breach position in twentieths in lParam; a
    // result of 9.7 becomes 97.
    post({{LiveDataMessage::Shot, static_cast<std::uint32_t>(toTenths(result)),
           makeLong(toTwentieths(x), toTwentieths(y))}},
         /*everyPointOnly=*/false);
}

void LiveDataServer::PostHeartBeat()
{
    post({{LiveDataMessage::HeartBeat, 0, 0}}, /*everyPointOnly=*/false);
}

void LiveDataServer::post(const std::vector<LiveDataDatagram>& datagrams, bool everyPointOnly)
{
    m_ownerThread.assertOwnerThread();
    // An empty list, as when every sample of a batch was invalid, queues and sends nothing.
    if (datagrams.empty()) {
        return;
    }
    // The iterator advances through send(), which returns the following entry, including after
    // erasing a client whose socket is gone.
    for (auto client = m_clients.begin(); client != m_clients.end();) {
        if (everyPointOnly && client->second.mode != kEveryPointMode) {
            ++client;
            continue;
        }
        std::deque<LiveDataDatagram>& queue = client->second.queue;
        queue.insert(queue.end(), datagrams.begin(), datagrams.end());
        // The oldest excess is dropped so each queue holds at most kClientQueueLimit: with 4090
        // queued and 10 more added, the first 4 are erased.
        if (queue.size() > kClientQueueLimit) {
            queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(queue.size() - kClientQueueLimit));
        }
        // Sending right away keeps the queue of a client that reads nearly empty; only a full
        // socket leaves datagrams for serve().
        client = send(client);
    }
}

LiveDataServer::Clients::iterator LiveDataServer::send(Clients::iterator client)
{
    Client& served = client->second;
    // A socket takes a few at a time; offering the whole queue each time would cost more than the sending.
    std::array<std::span<const std::uint8_t>, kMostOffered> datagrams;
    platform::ipc::SendResult result = platform::ipc::SendResult::Sent;
    while (!served.queue.empty() && result == platform::ipc::SendResult::Sent) {
        // room stays between 1 and kMostOffered, so count fits the array: it starts at 64, drops
        // to what a full socket took, and doubles back up to 64.
        const std::size_t count = std::min(served.room, served.queue.size());
        for (std::size_t i = 0; i < count; ++i) {
            datagrams[i] = served.queue[i].bytes();
        }
        std::size_t sent = 0;
        // sendMany reports through sent how many it accepted, which may be fewer than offered.
        result = served.socket->sendMany(std::span(datagrams).first(count), sent);
        served.queue.erase(served.queue.begin(), served.queue.begin() + static_cast<std::ptrdiff_t>(sent));
        if (result == platform::ipc::SendResult::Busy) {
            // Busy ends the loop; room shrinks to what this offer got through, at least 1 so the
            // next offer is never empty: if the socket took 10 of 64, the next offer is 10.
            served.room = std::max<std::size_t>(sent, 1);
        } else if (sent == served.room && !served.queue.empty()) {
            // As many as filled it last time: likely full again, which the watched set tells without a refusal.
            served.room = std::min(2 * served.room, kMostOffered);
            // Forcing Busy stops the loop and sets up the writability watch below; room then grows
            // 10, 20, 40, 64 over successive fills.
            result = platform::ipc::SendResult::Busy;
        }
    }
    if (result == platform::ipc::SendResult::Gone) {
        // Erasing closes the client's socket and yields the following entry, from which the
        // callers continue.
        return m_clients.erase(client);
    }
    if (result == platform::ipc::SendResult::Busy) {
        // Its socket is full: the rest waits until it can take more.
        if (!served.waiting) {
            // waiting records whether the watch took, so a failed watch is tried again the next
            // time the socket is found full.
            served.waiting = m_watched->watch(served.socket->fd(), /*readable=*/false, /*writable=*/true);
        }
        return std::next(client);
    }
    if (served.waiting) {
        // Once a send ends neither busy nor gone, writability is no longer watched; if clearing
        // the watch fails, waiting stays set and it is tried again later.
        served.waiting = !m_watched->watch(served.socket->fd(), /*readable=*/false, /*writable=*/false);
    }
    return std::next(client);
}

} // namespace talvodesk
