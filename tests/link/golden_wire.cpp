/*
 * Holds the expected byte-level openings of programmer operations and the expected connection
 * exchange, as tables a test can replay or compare against. The small ex and send helpers build
 * each GoldenExchange, and id_check supplies the five-step ID sequence that several rows splice
 * in. golden_openings and golden_connection each build their list once in a function-local static
 * and hand out a reference to it. golden_transcript turns any such list into the one-line ">host
 * <reply" text, so the tables can be checked against a recorded wire.
 */
#include "golden_wire.h"

#include <QByteArray>
#include <QStringList>

namespace {

// The chip every row uses: voltage code 65 (0x41), name "ZKO-0810", ID 0x1234. Chip type 1
// keeps 16-bit header values in bytes 1 and 3: address 0x1234, byte sum 0x0100; the other
// types address 0x0000FFFC and byte sum 4.

constexpr bool RED = true;
// Values for GoldenExchange::red: RED marks the exchanges whose failure is reported in red, BLACK
// the rest.
constexpr bool BLACK = false;
// Passed as the optional last argument of ex to set any_reply_goes_on; every other exchange leaves
// it false.
constexpr bool ANY = true;

// Fills the struct fields in declaration order, so the argument order here must match
// GoldenExchange: host, reply, key, red, timeout_ms, any_reply_goes_on.
GoldenExchange ex(const char *host, const char *reply, const char *key, bool red, int timeout_ms, bool any = false)
{
    return {host, reply, key, red, timeout_ms, any};
}

// Host bytes without a reply of their own.
GoldenExchange send(const char *host)
{
    // The empty reply makes golden_transcript write only the host bytes; the empty key and zero
    // time-out are never used because nothing is read.
    return {host, "", "", BLACK, 0, false};
}

// Sent as the host bytes of the chip-name exchange in the type 1 online row.
const char *const NAME = "535a4b4f2d303831300000"; // 0x53, then "ZKO-0810" zero-padded to 10

// Shared by the two rows with id_enable true (type 1 and type 2 online), inserted between the
// chip-type/VPP/name steps and the start byte.
QList<GoldenExchange> id_check()
{
    // The fourth entry sends nothing and only reads a three-byte reply, with a 1000 ms time-out
    // where the others wait 5000 ms.
    return {
        send("0d"),
        ex("00", "88", "sent_start_error", BLACK, 5000),
        ex("9b", "88", "read_id_error", BLACK, 5000),
        ex("", "123400", "read_id_error", BLACK, 1000),
        ex("ff", "88", "read_id_error", BLACK, 5000),
    };
}

} // namespace

// Builds the rows on the first call only; later calls return the same list, and the reference
// stays valid for the whole program.
const QList<GoldenRow> &golden_openings()
{
    static const QList<GoldenRow> rows = [] {
        QList<GoldenRow> r;
        // Row fields in order: name, chip type, command byte, operate byte, ID check, opening
        // kind, operate reply, custom-data reply, success, exchanges. Online type 1 is the only
        // row sending a chip name, and from the ID check on its time-outs rise from 3000 to 5000
        // ms. Its address and byte-sum fields are three bytes long ("123004", "010001"), where
        // every other row sends five.
        r.append({"type 1 online, chip name and ID check", 1, 0x01, 0x20, true, GoldenOpening::operation, 0x88, 0, true,
                  QList<GoldenExchange>{ex("01", "88", "sent_chip_type_error", RED, 3000),
                                        ex("41", "88", "sent_vpp_error", BLACK, 3000),
                                        ex(NAME, "88", "sent_chip_name_error", BLACK, 3000)} +
                      id_check() +
                      QList<GoldenExchange>{ex("00", "88", "sent_start_error", BLACK, 5000),
                                            ex("20", "88", "sent_operate_error", BLACK, 5000, ANY),
                                            ex("123004", "88", "sent_address_error", BLACK, 5000),
                                            ex("010001", "88", "sent_byte_sum_error", BLACK, 5000)}});
        // A storage opening (command 0x03) sends the operate byte straight after the chip type,
        // both in red, with no name or ID check; type 1 here still sends five-byte address fields,
        // "0000123004" against the online row's "123004".
        r.append({"type 1 on the programmer's storage", 1, 0x03, 0x36, false, GoldenOpening::operation, 0x88, 0, true,
                  {ex("03", "88", "sent_chip_type_error", RED, 3000),
                   ex("36", "88", "sent_operate_error", RED, 3000, ANY),
                   ex("41", "88", "sent_vpp_error", BLACK, 3000),
                   ex("00", "88", "sent_start_error", BLACK, 3000),
                   ex("0000123004", "88", "sent_address_error", BLACK, 3000),
                   ex("0000010001", "88", "sent_byte_sum_error", BLACK, 3000)}});
        // Like the type 1 online row without the chip-name exchange, and with the five-byte
        // address and byte-sum fields of the other types.
        r.append({"type 2 online with ID check", 2, 0x02, 0x20, true, GoldenOpening::operation, 0x88, 0, true,
                  QList<GoldenExchange>{ex("02", "88", "sent_chip_type_error", RED, 3000),
                                        ex("41", "88", "sent_vpp_error", BLACK, 3000)} +
                      id_check() +
                      QList<GoldenExchange>{ex("00", "88", "sent_start_error", BLACK, 5000),
                                            ex("20", "88", "sent_operate_error", BLACK, 5000, ANY),
                                            ex("0000fffc0e", "88", "sent_address_error", BLACK, 5000),
                                            ex("0000000401", "88", "sent_byte_sum_error", BLACK, 5000)}});
        // Compared with the next row, the storage command 0x03 adds no empty-host reads: six
        // exchanges in all.
        r.append({"type 4 storage, operate 0x2C: no extra acknowledgement", 4, 0x03, 0x2C, false,
                  GoldenOpening::operation, 0x88, 0, true,
                  {ex("03", "88", "sent_chip_type_error", RED, 3000),
                   ex("2c", "88", "sent_operate_error", RED, 3000, ANY),
                   ex("41", "88", "sent_vpp_error", BLACK, 3000),
                   ex("00", "88", "sent_start_error", BLACK, 3000),
                   ex("0000fffc0e", "88", "sent_address_error", BLACK, 3000),
                   ex("0000000401", "88", "sent_byte_sum_error", BLACK, 3000)}});
        // The online command 0x70 adds two reads with no host bytes: one right after the chip type
        // (key recv_data_error) and one after the byte sum (key sent_operate_error). Here the
        // operate byte comes after start, in black.
        r.append({"type 4 online, operate 0x2C: both extra acknowledgements", 4, 0x70, 0x2C, false,
                  GoldenOpening::operation, 0x88, 0, true,
                  {ex("70", "88", "sent_chip_type_error", RED, 3000),
                   ex("", "88", "recv_data_error", BLACK, 3000),
                   ex("41", "88", "sent_vpp_error", BLACK, 3000),
                   ex("00", "88", "sent_start_error", BLACK, 3000),
                   ex("2c", "88", "sent_operate_error", BLACK, 3000, ANY),
                   ex("0000fffc0e", "88", "sent_address_error", BLACK, 3000),
                   ex("0000000401", "88", "sent_byte_sum_error", BLACK, 3000),
                   ex("", "88", "sent_operate_error", BLACK, 3000)}});
        // Same shape as the type 4 storage row, with operate 0x80 in place of 0x2C.
        r.append({"type 10 storage, operate 0x80: no extra acknowledgement", 10, 0x03, 0x80, false,
                  GoldenOpening::operation, 0x88, 0, true,
                  {ex("03", "88", "sent_chip_type_error", RED, 3000),
                   ex("80", "88", "sent_operate_error", RED, 3000, ANY),
                   ex("41", "88", "sent_vpp_error", BLACK, 3000),
                   ex("00", "88", "sent_start_error", BLACK, 3000),
                   ex("0000fffc0e", "88", "sent_address_error", BLACK, 3000),
                   ex("0000000401", "88", "sent_byte_sum_error", BLACK, 3000)}});
        // Same shape as the type 4 online row: command 0x78 with operate 0x80 gets both extra
        // reads.
        r.append({"type 10 online, operate 0x80: both extra acknowledgements", 10, 0x78, 0x80, false,
                  GoldenOpening::operation, 0x88, 0, true,
                  {ex("78", "88", "sent_chip_type_error", RED, 3000),
                   ex("", "88", "recv_data_error", BLACK, 3000),
                   ex("41", "88", "sent_vpp_error", BLACK, 3000),
                   ex("00", "88", "sent_start_error", BLACK, 3000),
                   ex("80", "88", "sent_operate_error", BLACK, 3000, ANY),
                   ex("0000fffc0e", "88", "sent_address_error", BLACK, 3000),
                   ex("0000000401", "88", "sent_byte_sum_error", BLACK, 3000),
                   ex("", "88", "sent_operate_error", BLACK, 3000)}});
        // With operate 0x20 instead of 0x80 the trailing read after the byte sum is gone; only the
        // read after the chip type remains, seven exchanges against eight.
        r.append({"type 10 online, another operate: the select's extra acknowledgement only", 10, 0x78, 0x20, false,
                  GoldenOpening::operation, 0x88, 0, true,
                  {ex("78", "88", "sent_chip_type_error", RED, 3000),
                   ex("", "88", "recv_data_error", BLACK, 3000),
                   ex("41", "88", "sent_vpp_error", BLACK, 3000),
                   ex("00", "88", "sent_start_error", BLACK, 3000),
                   ex("20", "88", "sent_operate_error", BLACK, 3000, ANY),
                   ex("0000fffc0e", "88", "sent_address_error", BLACK, 3000),
                   ex("0000000401", "88", "sent_byte_sum_error", BLACK, 3000)}});
        // After the byte sum the host reads a custom-data byte marked ANY; reply 0x00 lets it go
        // on, and it then sends 0x88 with no reply read.
        r.append({"custom data, operate 0x0B: the programmer has some", 2, 0x03, 0x0B, false, GoldenOpening::operation,
                  0x88, 0x00, true,
                  {ex("03", "88", "sent_chip_type_error", RED, 3000),
                   ex("0b", "88", "sent_operate_error", RED, 3000, ANY),
                   ex("41", "88", "sent_vpp_error", BLACK, 3000),
                   ex("00", "88", "sent_start_error", BLACK, 3000),
                   ex("0000fffc0e", "88", "sent_address_error", BLACK, 3000),
                   ex("0000000401", "88", "sent_byte_sum_error", BLACK, 3000),
                   ex("", "00", "falsh_chip_custom_data_error", BLACK, 3000, ANY),
                   send("88")}});
        // Reply 0x01 to the same read is not marked ANY, the host answers with 0x55, and the row's
        // ok is false.
        r.append({"custom data, operate 0x0B: none left", 2, 0x03, 0x0B, false, GoldenOpening::operation, 0x88, 0x01,
                  false,
                  {ex("03", "88", "sent_chip_type_error", RED, 3000),
                   ex("0b", "88", "sent_operate_error", RED, 3000, ANY),
                   ex("41", "88", "sent_vpp_error", BLACK, 3000),
                   ex("00", "88", "sent_start_error", BLACK, 3000),
                   ex("0000fffc0e", "88", "sent_address_error", BLACK, 3000),
                   ex("0000000401", "88", "sent_byte_sum_error", BLACK, 3000),
                   ex("", "01", "falsh_chip_custom_data_error", BLACK, 3000),
                   send("55")}});
        // An operate reply of 0x55 ends the opening at the operate exchange; in storage mode that
        // exchange is red.
        r.append({"storage operate refused", 2, 0x03, 0x36, false, GoldenOpening::operation, 0x55, 0, false,
                  {ex("03", "88", "sent_chip_type_error", RED, 3000),
                   ex("36", "55", "sent_operate_error", RED, 3000)}});
        // Reply 0xAA reports sent_operate_encrypt instead of sent_operate_error.
        r.append({"storage operate on an encrypted chip", 2, 0x03, 0x36, false, GoldenOpening::operation, 0xAA, 0, false,
                  {ex("03", "88", "sent_chip_type_error", RED, 3000),
                   ex("36", "aa", "sent_operate_encrypt", RED, 3000)}});
        // The online counterpart: refusal comes after VPP and start, so the failing exchange is
        // black.
        r.append({"online operate refused", 2, 0x02, 0x20, false, GoldenOpening::operation, 0x55, 0, false,
                  {ex("02", "88", "sent_chip_type_error", RED, 3000),
                   ex("41", "88", "sent_vpp_error", BLACK, 3000),
                   ex("00", "88", "sent_start_error", BLACK, 3000),
                   ex("20", "55", "sent_operate_error", BLACK, 3000)}});
        // Online with reply 0xAA: four exchanges, the last keyed sent_operate_encrypt.
        r.append({"online operate on an encrypted chip", 2, 0x02, 0x20, false, GoldenOpening::operation, 0xAA, 0, false,
                  {ex("02", "88", "sent_chip_type_error", RED, 3000),
                   ex("41", "88", "sent_vpp_error", BLACK, 3000),
                   ex("00", "88", "sent_start_error", BLACK, 3000),
                   ex("20", "aa", "sent_operate_encrypt", BLACK, 3000)}});
        // A transfer opening sends 0x44 where operation openings send 0x41, and for type 1 it
        // sends "0012003004" and "0001000001" rather than the operation layout "0000123004" and
        // "0000010001".
        r.append({"transfer, type 1: whole header fields", 1, 0x03, 0x36, false, GoldenOpening::transfer, 0x88, 0, true,
                  {ex("03", "88", "sent_chip_type_error", RED, 3000),
                   ex("36", "88", "sent_operate_error", RED, 3000, ANY),
                   ex("44", "88", "sent_vpp_error", BLACK, 3000),
                   ex("00", "88", "sent_start_error", BLACK, 3000),
                   ex("0012003004", "88", "sent_address_error", BLACK, 3000),
                   ex("0001000001", "88", "sent_byte_sum_error", BLACK, 3000)}});
        // Type 5 under transfer keeps the five-byte fields of the non-type-1 operation rows; only
        // the 0x44 byte differs.
        r.append({"transfer, flash type", 5, 0x03, 0x36, false, GoldenOpening::transfer, 0x88, 0, true,
                  {ex("03", "88", "sent_chip_type_error", RED, 3000),
                   ex("36", "88", "sent_operate_error", RED, 3000, ANY),
                   ex("44", "88", "sent_vpp_error", BLACK, 3000),
                   ex("00", "88", "sent_start_error", BLACK, 3000),
                   ex("0000fffc0e", "88", "sent_address_error", BLACK, 3000),
                   ex("0000000401", "88", "sent_byte_sum_error", BLACK, 3000)}});
        return r;
    }();
    return rows;
}

// Four steps, all red with 3000 ms: hello 0xE0 answered 0x88, two host bytes with no reply, query
// 0x93 answered 0x88, then a sixteen-byte status record read without sending.
const QList<GoldenExchange> &golden_connection()
{
    // VPP1 6.50 V, VPP2 9.00 V, VPP3 12.50 V, VDD 5.00 V, firmware 4.12, 25.5 degrees,
    // hardware 1.09, no VPP fault, flash firmware.
    static const QList<GoldenExchange> exchanges = {
        ex("e0", "88", "connection_error", RED, 3000),
        send("0004"),
        ex("93", "88", "sent_chip_model_error", RED, 3000),
        ex("", "028a038404e201f4019c1980006d0002", "recv_data_error", RED, 3000),
    };
    return exchanges;
}

// Worked on golden_connection: ">e0", "<88", then "0004" and "93" merge into ">000493" because the
// empty reply between them is skipped, and the "88" reply joins the status record read. The result
// is ">e0 <88 >000493 <88028a038404e201f4019c1980006d0002". An empty list gives an empty string.
QString golden_transcript(const QList<GoldenExchange> &exchanges)
{
    QStringList runs;
    // Zero matches neither '>' nor '<', so the first non-empty side always opens a new run.
    char last = 0;
    for (const GoldenExchange &e : exchanges) {
        // Host bytes are visited before the reply within each exchange, matching the order they
        // cross the wire.
        for (const auto &[direction, bytes] : {std::pair<char, const char *>{'>', e.host}, {'<', e.reply}}) {
            // Skipping leaves last unchanged, so bytes on either side of an empty half merge into
            // one run.
            if (!*bytes)
                continue;
            // Same direction as the previous non-empty half: append to the current run without a
            // marker.
            if (direction == last)
                runs.last() += QLatin1String(bytes);
            else
                runs << QLatin1Char(direction) + QLatin1String(bytes);
            // Updated only for non-empty halves, after the run is written.
            last = direction;
        }
    }
    return runs.join(QLatin1Char(' '));
}
