// What a PLC sends back, as untrusted input: the bytes feed a whole S7comm exchange (connection, setup, a read
// split over several requests, a bit) and the reply parsers directly. A read that succeeds has exactly the
// bytes asked for, and every item lies inside the reply it came from.
#include "FuzzSupport.h"

#include "core/s7/client/IsoOnTcp.h"
#include "core/s7/client/S7Pdu.h"
#include "core/s7/client/S7Session.h"

#include <algorithm>

namespace {

// A PLC that says exactly the input, then nothing more.
class InputPlc final : public tessera::TcpConnection {
public:
    explicit InputPlc(std::span<const uint8_t> input) : rest_(input) {}
    void send(std::span<const uint8_t>) override {}
    void receive(std::span<uint8_t> data, int) override {
        if (rest_.size() < data.size())
            throw tessera::TcpError(tessera::TcpFailure::TimedOut, "no more input");
        std::copy_n(rest_.begin(), data.size(), data.begin());
        rest_ = rest_.subspan(data.size());
    }

private:
    std::span<const uint8_t> rest_;
};

bool inside(std::span<const uint8_t> part, std::span<const uint8_t> whole) {
    return part.empty() || (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tessera;
    const std::span<const uint8_t> input(data, size);

    InputPlc plc(input);
    try {
        s7::S7Session session(plc, 0x0100, 0x0102, 1);
        FUZZ_CHECK(session.pdu_size() > s7::Read_Reply_Overhead && session.pdu_size() <= s7::Requested_Pdu_Size);
        for (const uint32_t length : {2u, 300u}) {
            const s7::ReadResult r = session.read_bytes(s7::Area_DB, 5, 20, length);
            FUZZ_CHECK(!r.ok() || r.bytes.size() == length);
        }
        const s7::ReadResult bit = session.read_bit(s7::Area_M, 0, 3, 7);
        FUZZ_CHECK(!bit.ok() || bit.bytes.size() == 1);
    } catch (const Error&) {
        // Refusals, malformed replies and the end of the input end the exchange as errors.
    }

    try {
        const s7::S7Ack ack = s7::parse_ack(input);
        FUZZ_CHECK(inside(ack.parameters, input) && inside(ack.data, input));
        try {
            FUZZ_CHECK(s7::setup_pdu_size(ack) > s7::Read_Reply_Overhead);
        } catch (const s7::ProtocolError&) {
        }
        const s7::ReadItem item = s7::read_reply_item(ack);
        FUZZ_CHECK(inside(item.bytes, ack.data));
    } catch (const s7::ProtocolError&) {
    }
    try {
        if (s7::cotp_kind(input) == s7::CotpKind::Data)
            FUZZ_CHECK(inside(s7::cotp_data_payload(input).payload, input));
    } catch (const s7::ProtocolError&) {
    }
    return 0;
}
