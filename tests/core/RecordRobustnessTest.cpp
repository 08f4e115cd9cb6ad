// Hostile and damaged encodings: every failure is a KH::DecodeError, never a crash (this suite also
// runs under AddressSanitizer and UndefinedBehaviorSanitizer).

#include <gtest/gtest.h>
#include <lzma.h>
#include <zlib.h>

#include <random>
#include <string>
#include <thread>

#include "KH.h"
#include "codec/RecordCodec.h"
#include "RecordTestValues.h"

using plat::Value;

namespace {

// Form in these tests is raw uncompressed bytes, passed by pointer and length, so no zlib or lzma
// layer can fail first and hide the parser's own error.
Value DecodePlain(const std::string& form) {
  return KH::DecodeUncompressed(reinterpret_cast<const uint8_t*>(form.data()), form.size());
}

// Returns an empty text when decoding succeeds, so a search for an expected message then fails and
// the test reports it. Exceptions of another type are not caught here and fail the calling test.
std::string DecodeErrorOf(const std::string& form) {
  try {
    DecodePlain(form);
  } catch (const KH::DecodeError& e) {
    return e.what();
  }
  return "";
}

// Streams `size` zero bytes through a compressor without holding them in memory.
std::vector<uint8_t> ZlibOfZeros(size_t size) {
  z_stream s{};
  EXPECT_EQ(deflateInit(&s, 9), Z_OK);
  std::vector<uint8_t> zeros(1 << 20, 0), out;
  std::vector<uint8_t> buf(1 << 16);
  size_t left = size;
  // Starting from Z_OK makes the loop run at least once, so a size of 0 still produces a complete,
  // empty stream.
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    size_t n = std::min(left, zeros.size());
    s.next_in = zeros.data();
    s.avail_in = static_cast<uInt>(n);
    // Reaching 0 here is what switches the call below to Z_FINISH, in the same round that hands
    // over the last chunk. For 2.5 MiB the rounds take 1, 1 and 0.5 MiB, and only the third
    // finishes the stream.
    left -= n;
    // A full output buffer means deflate may have more pending for the same input, so it is called
    // again before next_in is reset. Spare room in the buffer shows that this chunk is used up.
    do {
      s.next_out = buf.data();
      s.avail_out = static_cast<uInt>(buf.size());
      rc = deflate(&s, left == 0 ? Z_FINISH : Z_NO_FLUSH);
      out.insert(out.end(), buf.data(), buf.data() + (buf.size() - s.avail_out));
    } while (s.avail_out == 0);
  }
  deflateEnd(&s);
  return out;
}

// Same scheme as the zlib version, but with the .lzma container. lzma_alone_encoder writes the
// 13-byte header itself and leaves the size unknown, so a decoder can't refuse the bomb from its
// header and has to count the output.
std::vector<uint8_t> LzmaOfZeros(size_t size) {
  lzma_stream s = LZMA_STREAM_INIT;
  lzma_options_lzma opt;
  lzma_lzma_preset(&opt, 0);
  EXPECT_EQ(lzma_alone_encoder(&s, &opt), LZMA_OK);
  std::vector<uint8_t> zeros(1 << 20, 0), out;
  std::vector<uint8_t> buf(1 << 16);
  size_t left = size;
  lzma_ret rc = LZMA_OK;
  while (rc != LZMA_STREAM_END) {
    size_t n = std::min(left, zeros.size());
    s.next_in = zeros.data();
    s.avail_in = n;
    left -= n;
    // After the last chunk, LZMA_OK means the encoder still has output to give even if buf was not
    // filled, so the loop runs on to LZMA_STREAM_END. Before that, only a full buffer calls for
    // another round.
    do {
      s.next_out = buf.data();
      s.avail_out = buf.size();
      rc = lzma_code(&s, left == 0 ? LZMA_FINISH : LZMA_RUN);
      out.insert(out.end(), buf.data(), buf.data() + (buf.size() - s.avail_out));
    } while (s.avail_out == 0 || (left == 0 && rc == LZMA_OK));
    EXPECT_TRUE(rc == LZMA_OK || rc == LZMA_STREAM_END);
  }
  lzma_end(&s);
  return out;
}

// A .lzma stream whose header states the uncompressed size and that has no end marker.
std::vector<uint8_t> LzmaKnownSize(const std::vector<uint8_t>& plain) {
  lzma_options_lzma opt;
  lzma_lzma_preset(&opt, 6);
  opt.dict_size = 1 << 16;
  // With no flags set, the encoder may not write an end marker. The decoder must then stop by the
  // size alone, which is why the size is also given to the encoder, split into two 32-bit halves.
  opt.ext_flags = 0;
  opt.ext_size_low = static_cast<uint32_t>(plain.size());
  opt.ext_size_high = static_cast<uint32_t>(uint64_t{plain.size()} >> 32);
  // The entry with LZMA_VLI_UNKNOWN ends the filter chain; liblzma reads the array up to it.
  lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &opt}, {LZMA_VLI_UNKNOWN, nullptr}};
  // Leaves room for the 13-byte header and for data that grows when compressed, as random or very
  // short input can.
  std::vector<uint8_t> out(13 + plain.size() * 2 + 1024);
  // The raw encoder appends at pos and moves it forward, so starting at 13 leaves a gap for the
  // header, filled in below. Afterwards pos is the total length.
  size_t pos = 13;
  EXPECT_EQ(lzma_raw_buffer_encode(filters, nullptr, plain.data(), plain.size(), out.data(), &pos,
                                   out.size()),
            LZMA_OK);
  out.resize(pos);
  // Packs the three literal and position settings into one byte. With lc 3, lp 0 and pb 2 this is
  // (2 * 5 + 0) * 9 + 3 = 93, or 0x5D.
  out[0] = static_cast<uint8_t>((opt.pb * 5 + opt.lp) * 9 + opt.lc);
  // Both header numbers are little-endian: the dictionary size 0x10000 becomes 00 00 01 00 in
  // bytes 1 to 4, and a plain size of 300 becomes 2C 01 followed by six zeros in bytes 5 to 12.
  for (int i = 0; i < 4; ++i) out[1 + i] = static_cast<uint8_t>(opt.dict_size >> (8 * i));
  for (int i = 0; i < 8; ++i) out[5 + i] = static_cast<uint8_t>(uint64_t{plain.size()} >> (8 * i));
  return out;
}

enum class Outcome { Refused, Same, Other };

// Only DecodeError counts as a refusal. Anything else thrown, such as a failed allocation, passes
// through and fails the test, which is how the mutation tests tell a clean failure from another
// one.
Outcome DecodeOutcome(const std::vector<uint8_t>& data, const char* comp, const Value& original) {
  try {
    Value v = KH::DecodeData(plat::Bytes(data), comp);
    return v.deepEquals(original) ? Outcome::Same : Outcome::Other;
  } catch (const KH::DecodeError&) {
    return Outcome::Refused;
  }
}

// What decoding gave: a value, or the text of the DecodeError.
struct Result {
  // Decides which of the other two fields counts: error when true, value when false. The unused
  // one keeps its default.
  bool refused = false;
  std::string error;
  Value value;
};

// Turns a decode into data, so that two decoders can be compared on their errors as well as on
// their values. Exceptions other than DecodeError still escape.
template <typename Decode>
Result Attempt(Decode decode) {
  Result r;
  try {
    r.value = decode();
  } catch (const KH::DecodeError& e) {
    r.refused = true;
    r.error = e.what();
  }
  return r;
}

// The yardstick for the differential tests: what the record parser says when no compression is
// involved.
Result ReferenceOfPlain(const std::vector<uint8_t>& plain) {
  return Attempt([&] { return KH::DecodeUncompressed(plain.data(), plain.size()); });
}

std::vector<uint8_t> ZlibOf(const std::vector<uint8_t>& plain) {
  std::vector<uint8_t> out(compressBound(plain.size()));
  // Goes in as the capacity of out and comes back as the bytes written. compressBound is the worst
  // case, so damaged or incompressible input fits too.
  uLongf size = out.size();
  EXPECT_EQ(compress2(out.data(), &size, plain.data(), plain.size(), 6), Z_OK);
  out.resize(size);
  return out;
}

// zlib's own one-shot inflate, bounded: false unless the data is exactly one valid stream.
bool ReferenceInflate(const std::vector<uint8_t>& data, size_t max, std::vector<uint8_t>& plain) {
  z_stream s{};
  if (inflateInit(&s) != Z_OK) return false;
  // One byte more than allowed, so a stream that is too long by one can be told from one that just
  // fits. With max 1048576, a stream of 1048577 bytes still reaches its end, but total_out then
  // exceeds max.
  plain.assign(max + 1, 0);
  s.next_in = const_cast<Bytef*>(data.data());
  s.avail_in = static_cast<uInt>(data.size());
  s.next_out = plain.data();
  s.avail_out = static_cast<uInt>(plain.size());
  int rc = inflate(&s, Z_FINISH);
  // The stream must end, checksum included, with no input left over and no more than max bytes of
  // output. The middle test is what refuses trailing bytes, which inflate itself would simply
  // leave unread.
  bool ok = rc == Z_STREAM_END && s.avail_in == 0 && s.total_out <= max;
  plain.resize(s.total_out);
  inflateEnd(&s);
  return ok;
}

// ASSERT_EQ needs a void function and leaves only this one, so the caller's loop goes on with its
// next case. When the outcomes differ, at most one of the two error texts is filled in.
void ExpectSame(const Result& got, const Result& want, const std::string& what) {
  ASSERT_EQ(got.refused, want.refused) << what << ": " << got.error << want.error;
  if (want.refused) {
    EXPECT_EQ(got.error, want.error) << what;
  } else {
    EXPECT_TRUE(got.value.deepEquals(want.value)) << what;
  }
}

// A damaged copy of a plain form: a changed, inserted or removed byte, or a cut.
std::vector<uint8_t> Damaged(std::vector<uint8_t> plain, std::mt19937& rng) {
  // An empty form has no position to pick, and the modulo below would divide by zero.
  if (plain.empty()) return plain;
  // Lies between 0 and size - 1, so the index and erase cases are in bounds and a cut always
  // removes at least one byte; a cut at 0 leaves an empty form.
  size_t at = rng() % plain.size();
  switch (rng() % 4) {
    case 0:
      // The drawn byte can equal the old one, so the result is not always different. Callers must
      // therefore compare with a reference and not expect an error.
      plain[at] = static_cast<uint8_t>(rng());
      break;
    case 1:
      plain.insert(plain.begin() + static_cast<std::ptrdiff_t>(at), static_cast<uint8_t>(rng()));
      break;
    case 2:
      plain.erase(plain.begin() + static_cast<std::ptrdiff_t>(at));
      break;
    default:
      plain.resize(at);
      break;
  }
  return plain;
}

}  // namespace

// A form is a digit giving the version's length, the version, a digit giving how many digits the
// structure length has, that length, the structure, then the content. In the structure, a text or
// number is a tag, a digit count and a length, and its bytes are taken from the content in order.
TEST(RecordDecodingErrors, MalformedUncompressedFormsAreRefused) {
  // For example, "2V113212" has version "V1" and a one-digit structure length of 3. The structure
  // "212" is tag 2 with a one-digit length of 2, and no content follows, so the text runs past the
  // end. In "2V114{11}k" the closing brace stands where the value of "k" belongs, so it does not
  // close the record.
  struct Case {
    std::string form;
    std::string message;  // a part of the error text
  } cases[] = {
      {"", "empty data"},
      {"x", "bad digit in version length"},
      {"2V", "ends inside the version"},
      {"2V1", "ends before structure length"},
      {"2V1a", "bad digit in structure length"},
      {"2V13", "ends inside structure length"},
      {"2V12x9", "bad digit in structure length"},
      {"2V1299[]", "structure length 99 is past the end"},
      {"2V10", "structure ends before the value is complete"},
      {"2V113212", "runs past the end of the content"},
      {"2V1111", "ends before a length"},
      {"2V1121x", "bad digit in a length"},
      {"2V1132x1", "bad digit in a length"},
      {"2V113295", "ends inside a length"},
      {"2V111[", "structure ends inside a list"},
      {"2V113[[]", "structure ends inside a list"},
      {"2V111{", "structure ends inside a record"},
      {"2V113{11", "runs past the end of the content"},
      {"2V114{x1}", "bad digit in a length"},
      {"2V114{11}k", "structure ends inside a record"},
      {"2V113413", "runs past the end of the content"},
  };
  for (const auto& c : cases) {
    std::string error = DecodeErrorOf(c.form);
    EXPECT_NE(error.find(c.message), std::string::npos)
        << "form \"" << c.form << "\" gave \"" << error << "\"";
  }
}

TEST(RecordDecodingErrors, UnknownTagGivesNoValueAndReadingGoesOn) {
  EXPECT_TRUE(DecodePlain("2V111x").isAbsent());
  // The structure is the seven bytes "[x?111]": two unknown tags, then a number whose one-byte
  // text is "7". The unknown tags take up a place in the list but no content, otherwise the number
  // would read the wrong byte.
  Value list = DecodePlain("2V117[x?111]7");
  ASSERT_TRUE(list.isList());
  ASSERT_EQ(list.list()->size(), 3u);
  EXPECT_TRUE(list.at(0).isAbsent());
  EXPECT_TRUE(list.at(1).isAbsent());
  EXPECT_EQ(list.at(2).number(), 7);
  // Key "a" has the unknown tag x as its value and key "b" has the null tag. The entry for "a"
  // must exist without a value, which is not the same as null.
  Value record = DecodePlain("2V118{11x11!}ab");
  ASSERT_TRUE(record.isRecord());
  EXPECT_TRUE(record.record()->has("a"));
  EXPECT_TRUE(record.get("a").isAbsent());
  EXPECT_TRUE(record.get("b").isNull());
  // Written again, the absent entry becomes null.
  EXPECT_EQ(recordtest::AsText(KH::EncodeUncompressed(record)), "2V118{11!11!}ab");
}

TEST(RecordDecodingErrors, VersionIsNotCheckedAndTrailingBytesAreIgnored) {
  // The leading 3 makes "V99" the version; the next form has a version of length 0. Both then hold
  // the structure "111" and the content "1".
  EXPECT_EQ(DecodePlain("3V99131111").number(), 1);
  EXPECT_EQ(DecodePlain("0131111").number(), 1);
  // The structure length is 2, but the first null tag already completes the value, so the second
  // one and the content after it go unread.
  EXPECT_TRUE(DecodePlain("2V112!!extra").isNull());
  EXPECT_EQ(DecodePlain("2V1131111zz").number(), 1);
}

TEST(RecordDecodingErrors, NumberTextsFollowTheLanguageConversion) {
  struct Case {
    std::string text;
    double value;
  } cases[] = {{"0x1F", 31},           {" 7 ", 7}, {"", 0},
               {"Infinity", INFINITY}, {"-0", 0},  {"1e400", INFINITY}};
  for (const auto& c : cases) {
    // Tag 0 with a one-digit length, so a text here must stay below 10 bytes. "Infinity" gives the
    // structure "018" and the whole form "2V113018Infinity".
    std::string structure = "01" + std::to_string(c.text.size());
    Value v = DecodePlain("2V11" + std::to_string(structure.size()) + structure + c.text);
    EXPECT_EQ(v.number(), c.value) << c.text;
  }
  // Tested apart from the table because NaN is not equal to itself.
  EXPECT_TRUE(std::isnan(DecodePlain("2V113012ab").number()));
}

TEST(RecordDecodingErrors, NestingIsCapped) {
  // Builds a form of lists inside each other. Depth 3 gives "[[[]]]", 6 bytes long, so the form is
  // "2V116[[[]]]".
  auto nested = [](int depth) {
    std::string s(static_cast<size_t>(depth), '[');
    s += std::string(static_cast<size_t>(depth), ']');
    return "2V1" + std::to_string(std::to_string(s.size()).size()) + std::to_string(s.size()) + s;
  };
  EXPECT_NO_THROW(DecodePlain(nested(KH::kMaxDepth)));
  EXPECT_NE(DecodeErrorOf(nested(KH::kMaxDepth + 1)).find("nested deeper"), std::string::npos);
  // Deep enough to exhaust the stack of a recursive reader, so the cap has to act on the way down
  // and not once the value is built.
  EXPECT_NE(DecodeErrorOf(nested(100000)).find("nested deeper"), std::string::npos);

  // The list deep is level 1 and the loop adds kMaxDepth - 1 more, which lands exactly on the cap.
  // This relies on inner and deep referring to shared lists, so a push through inner also grows
  // deep.
  Value deep = Value::NewList();
  Value inner = deep;
  for (int i = 1; i < KH::kMaxDepth; ++i) {
    Value next = Value::NewList();
    inner.push(next);
    inner = next;
  }
  EXPECT_NO_THROW(KH::DecodeData(KH::EncodeData(deep)));
  // One level past the cap, and a record this time, so both kinds of container count. Encoding
  // reports a caller's mistake as invalid_argument, not as DecodeError.
  inner.push(Value::NewRecord());
  EXPECT_THROW(KH::EncodeData(deep), std::invalid_argument);
}

TEST(RecordDecodingErrors, DecompressionBombsAreRefused) {
  // Slightly over the limit, so the refusal comes from the count of bytes produced and not from a
  // wildly large number.
  const size_t bomb = KH::kMaxDecodedSize + 4096;
  struct Case {
    const char* comp;
    std::vector<uint8_t> data;
  } cases[] = {{"zlib", ZlibOfZeros(bomb)}, {"lzma", LzmaOfZeros(bomb)}};
  for (const auto& c : cases) {
    try {
      KH::DecodeData(plat::Bytes(c.data), c.comp);
      ADD_FAILURE() << c.comp << " bomb was decoded";
    } catch (const KH::DecodeError& e) {
      // A zero byte is no valid version length either, so the text is checked to make sure that
      // the limit, and not the malformed content, is what gets reported.
      EXPECT_NE(std::string(e.what()).find("exceeds"), std::string::npos) << e.what();
    }
  }
}

TEST(RecordDecodingErrors, LzmaHeaderAskingForAHugeDictionaryIsRefused) {
  // The stream itself stays valid; only bytes 1 to 4, the dictionary size, are changed. The
  // refusal must therefore come from the header.
  std::vector<uint8_t> data = KH::EncodeData(Value(1), "lzma")->vector();
  data[1] = data[2] = data[3] = data[4] = 0xFF;  // 4 GiB dictionary
  EXPECT_THROW(KH::DecodeData(plat::Bytes(data), "lzma"), KH::DecodeError);
}

TEST(RecordLzma, OurStreamsUseTheLegacyHeaderWithUnknownSize) {
  std::vector<uint8_t> data = KH::EncodeData(recordtest::SmallFixture(), "lzma")->vector();
  ASSERT_GT(data.size(), 13u);
  EXPECT_EQ(data[0], 0x5D);  // lc 3, lp 0, pb 2
  // Eight 0xFF bytes in the size field mean that the size is unknown, so the stream relies on its
  // end marker.
  for (int i = 5; i < 13; ++i) EXPECT_EQ(data[i], 0xFF) << i;
  EXPECT_TRUE(KH::DecodeData(plat::Bytes(data), "lzma").deepEquals(recordtest::SmallFixture()));
}

TEST(RecordLzma, StreamsWithKnownSizeDecode) {
  Value value = recordtest::SmallFixture();
  std::vector<uint8_t> plain = KH::EncodeUncompressed(value);
  std::vector<uint8_t> known = LzmaKnownSize(plain);
  EXPECT_TRUE(KH::DecodeData(plat::Bytes(known), "lzma").deepEquals(value));

  // A known size together with an end marker is also accepted.
  std::vector<uint8_t> marked = KH::EncodeData(value, "lzma")->vector();
  // The encoder's own stream ends with a marker. Replacing the eight 0xFF bytes with the real size
  // gives a stream that has both.
  for (int i = 0; i < 8; ++i)
    marked[5 + i] = static_cast<uint8_t>(uint64_t{plain.size()} >> (8 * i));
  EXPECT_TRUE(KH::DecodeData(plat::Bytes(marked), "lzma").deepEquals(value));

  // A size that claims more than the stream holds is a truncated stream.
  known[5] = static_cast<uint8_t>(known[5] + 1);
  EXPECT_THROW(KH::DecodeData(plat::Bytes(known), "lzma"), KH::DecodeError);
}

// Plain byte blocks (a run recording of one byte per step) in the same two forms, without the
// record encoding around them.
TEST(RecordLzma, PlainBytesRoundTripAndRefuseDamage) {
  std::vector<uint8_t> steps(9000, 0);
  // Sets every eleventh byte. Index 4000 is not a multiple of 11, so the next line replaces a zero
  // and the block holds three different values.
  for (size_t i = 0; i < steps.size(); i += 11) steps[i] = 1;
  steps[4000] = 0xFE;  // a signed byte
  for (const char* comp : {"lzma", "zlib"}) {
    SCOPED_TRACE(comp);
    const std::vector<uint8_t> packed = RecordCodec::CompressBytes(plat::Bytes(steps), comp);
    EXPECT_LT(packed.size(), steps.size() / 4);
    EXPECT_EQ(RecordCodec::DecompressBytes(plat::Bytes(packed), comp), steps);
    EXPECT_TRUE(RecordCodec::DecompressBytes(
                    plat::Bytes(RecordCodec::CompressBytes(plat::Bytes(), comp)), comp)
                    .empty());
    // The limit is 8999 for a block of 9000 bytes, so being one byte over is enough to be refused.
    EXPECT_THROW(RecordCodec::DecompressBytes(plat::Bytes(packed), comp, steps.size() - 1),
                 RecordCodec::DecodeError);
    std::vector<uint8_t> cut(packed.begin(), packed.begin() + long(packed.size() / 2));
    EXPECT_THROW(RecordCodec::DecompressBytes(plat::Bytes(cut), comp), RecordCodec::DecodeError);
  }
  EXPECT_EQ(RecordCodec::CompressBytes(plat::Bytes(steps), "lzma")[0], 0x5D);
}

TEST(RecordDamage, EveryTruncationIsAnError) {
  const Value value = recordtest::SmallFixture();
  for (const char* comp : {"zlib", "lzma"}) {
    std::vector<uint8_t> data = KH::EncodeData(value, comp)->vector();
    // Starts at 0, so empty input is covered, and stops one short of the full length, which would
    // decode.
    for (size_t n = 0; n < data.size(); ++n) {
      std::vector<uint8_t> cut(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
      EXPECT_THROW(KH::DecodeData(plat::Bytes(cut), comp), KH::DecodeError)
          << comp << " cut to " << n << " of " << data.size();
    }
  }
  // Works because the last content bytes are needed by the last value. Surplus content is ignored,
  // so cutting bytes that no value uses would not be an error.
  std::vector<uint8_t> plain = KH::EncodeUncompressed(value);
  for (size_t n = 0; n < plain.size(); ++n) {
    EXPECT_THROW(KH::DecodeUncompressed(plain.data(), n), KH::DecodeError) << "plain cut to " << n;
  }
}

// Stricter than the plain form, which ignores what follows its value: here the compressed stream
// has to end exactly where the data does.
TEST(RecordDamage, TrailingBytesAfterTheStreamAreAnError) {
  for (const char* comp : {"zlib", "lzma"}) {
    std::vector<uint8_t> data = KH::EncodeData(Value(1), comp)->vector();
    data.push_back(0);
    EXPECT_THROW(KH::DecodeData(plat::Bytes(data), comp), KH::DecodeError) << comp;
  }
}

// zlib carries a checksum, so a changed byte fails, except in the header's level bits and in the
// unused bits of the last deflate byte, which leave the same value. The .lzma container has no
// checksum: a changed byte may decode to another value, but never crashes.
TEST(RecordDamage, EverySingleByteMutationFailsCleanly) {
  const Value value = recordtest::SmallFixture();
  const std::vector<uint8_t> zlib = KH::EncodeData(value)->vector();
  // In a stream of 100 bytes the checksum fills 96 to 99, so the last deflate byte is at 95.
  const size_t lastDeflateByte = zlib.size() - 5;  // before the 4-byte Adler-32
  for (size_t at = 0; at < zlib.size(); ++at) {
    // Adding 1 to 255 modulo 256 gives each other value of the byte once and never the original.
    for (int delta = 1; delta < 256; ++delta) {
      std::vector<uint8_t> bad = zlib;
      bad[at] = static_cast<uint8_t>(bad[at] + delta);
      Outcome outcome = DecodeOutcome(bad, "zlib", value);
      // These two positions may decode to the same value but don't have to: many changes there are
      // refused. A different value is a failure at any position.
      bool harmless = at == 1 || at == lastDeflateByte;
      ASSERT_TRUE(outcome == Outcome::Refused || (outcome == Outcome::Same && harmless))
          << "zlib byte " << at << " + " << delta;
    }
  }
  const std::vector<uint8_t> lzma = KH::EncodeData(value, "lzma")->vector();
  for (size_t at = 0; at < lzma.size(); ++at) {
    for (int delta = 1; delta < 256; ++delta) {
      std::vector<uint8_t> bad = lzma;
      bad[at] = static_cast<uint8_t>(bad[at] + delta);
      // The outcome is dropped on purpose, since either a refusal or another value is allowed.
      // Only a crash, a sanitizer report or an exception other than DecodeError can fail here.
      DecodeOutcome(bad, "lzma", value);
    }
  }
}

TEST(RecordDamage, EverySingleByteMutationOfThePlainFormFailsCleanly) {
  const std::vector<uint8_t> plain = KH::EncodeUncompressed(recordtest::SmallFixture());
  int decoded = 0, refused = 0;
  for (size_t at = 0; at < plain.size(); ++at) {
    for (int delta = 1; delta < 256; ++delta) {
      std::vector<uint8_t> bad = plain;
      bad[at] = static_cast<uint8_t>(bad[at] + delta);
      try {
        KH::DecodeUncompressed(bad.data(), bad.size());
        ++decoded;
      } catch (const KH::DecodeError&) {
        ++refused;
      }
    }
  }
  // Content bytes can change freely; structure damage is mostly caught.
  EXPECT_GT(decoded, 0);
  // Together with the check above, this shows that the loop reached both outcomes and did not pass
  // by refusing or accepting everything.
  EXPECT_GT(refused, 0);
}

// Decoding a compressed record must give exactly what decoding its inflated form gives: the same
// value, or the same error, for sound records and for damaged ones.
TEST(RecordDifferential, CompressedDecodingAgreesWithThePlainForm) {
  // Fixed seeds make each run produce the same cases, so the numbers in a failure message are
  // enough to find the case again. An extra draw anywhere shifts the cases after it.
  recordtest::RandomValues random(77031);
  std::mt19937 rng(4242);
  for (int i = 0; i < 300; ++i) {
    Value value = random.make(0);
    if (i % 50 == 0) {
      // A block larger than any buffer a decoder would reuse between items.
      std::vector<uint8_t> block(100000 + static_cast<size_t>(i));
      for (auto& b : block) b = static_cast<uint8_t>(rng() % 7);
      // Values on both sides of the block show whether reading it disturbs what comes before or
      // after.
      Value holder = Value::NewRecord();
      holder.set("before", value);
      holder.set("block", recordtest::BytesValue(std::move(block)));
      holder.set("after", random.make(0));
      value = holder;
    }
    const std::vector<uint8_t> plain = KH::EncodeUncompressed(value);
    for (int m = 0; m < 4; ++m) {
      // Round 0 is the sound form, rounds 1 to 3 are damaged. The damage is done before
      // compressing, so the stream itself is valid and an error has to come from the record inside
      // it.
      const std::vector<uint8_t> form = m == 0 ? plain : Damaged(plain, rng);
      const Result want = ReferenceOfPlain(form);
      const std::vector<uint8_t> zlib = ZlibOf(form);
      ExpectSame(Attempt([&] { return KH::DecodeData(plat::Bytes(zlib), "zlib"); }), want,
                 "zlib of form " + std::to_string(i) + "/" + std::to_string(m));
      if (i % 10 == 0) {
        const std::vector<uint8_t> lzma = LzmaKnownSize(form);
        ExpectSame(Attempt([&] { return KH::DecodeData(plat::Bytes(lzma), "lzma"); }), want,
                   "lzma of form " + std::to_string(i) + "/" + std::to_string(m));
      }
    }
  }
}

// Damage to the compressed bytes: refused exactly when zlib itself refuses the stream, and
// otherwise what the plain form that zlib gives decodes to.
TEST(RecordDifferential, DamagedZlibStreamsAgreeWithZlibItself) {
  // Used for both zlib and the decoder, so a stream that inflates to too much is refused on both
  // sides.
  constexpr size_t kLimit = size_t{1} << 20;
  recordtest::RandomValues random(90210);
  std::mt19937 rng(777);
  int refused = 0, inflated = 0;
  for (int i = 0; i < 300; ++i) {
    const std::vector<uint8_t> zlib = KH::EncodeData(random.make(0))->vector();
    std::vector<uint8_t> bad = zlib;
    bad[rng() % bad.size()] = static_cast<uint8_t>(rng());
    // About one stream in four is also cut short, by at least one byte.
    if (rng() % 4 == 0) bad.resize(rng() % bad.size());
    std::vector<uint8_t> plain;
    const bool inflates = ReferenceInflate(bad, kLimit, plain);
    const Result got =
        Attempt([&] { return RecordCodec::Decode(plat::Bytes(bad), "zlib", kLimit); });
    if (!inflates) {
      // Only the refusal is checked, because the reference gives no error text to compare with.
      EXPECT_TRUE(got.refused) << "stream " << i;
      ++refused;
      continue;
    }
    ++inflated;
    ExpectSame(got, ReferenceOfPlain(plain), "stream " + std::to_string(i));
  }
  EXPECT_GT(refused, 0);
  EXPECT_GT(inflated, 0);
}

// The limit on the decoded size holds to the byte, for both compressions and whatever the
// record's shape.
TEST(RecordDifferential, DecodedSizeLimitIsExact) {
  recordtest::RandomValues random(5150);
  for (int i = 0; i < 40; ++i) {
    const Value value = random.make(0);
    const size_t size = KH::EncodeUncompressed(value).size();
    for (const char* comp : {"zlib", "lzma"}) {
      const plat::BytesRef data = KH::EncodeData(value, comp);
      // A limit equal to the plain size must be accepted; the next call, one byte lower, must be
      // refused.
      EXPECT_TRUE(RecordCodec::Decode(*data, comp, size).deepEquals(value)) << comp << " " << i;
      try {
        RecordCodec::Decode(*data, comp, size - 1);
        ADD_FAILURE() << comp << " " << i << " decoded past its limit";
      } catch (const KH::DecodeError& e) {
        EXPECT_NE(std::string(e.what()).find("exceeds"), std::string::npos) << e.what();
      }
    }
  }
}

// The decompressor is kept between calls on a thread: a stream refused half-way, for any reason,
// leaves nothing behind, so its error is the one a thread that decodes nothing else gives and the
// next stream decodes as it would alone.
TEST(RecordDifferential, RefusedStreamsLeaveNothingForTheNextDecode) {
  const Value good = recordtest::SmallFixture();
  const std::vector<uint8_t> zlib = KH::EncodeData(good)->vector();
  const size_t plainSize = KH::EncodeUncompressed(good).size();
  std::vector<uint8_t> trailing = zlib;
  trailing.push_back(0);
  std::vector<uint8_t> corrupt = zlib;
  corrupt[zlib.size() / 2] ^= 0x55;
  // The second byte has the dictionary flag 0x20 set, and 0x78BB is 30907 = 31 * 997, so the
  // header check passes. The four bytes after it are the dictionary's id.
  std::vector<uint8_t> dictionary = {0x78, 0xBB, 0, 0, 0, 1};  // asks for a preset dictionary
  // The cases stop the decompressor at different points: before the end, after it, inside the
  // data, at the header and at the output limit. The truncated one loses the 4-byte checksum and
  // two deflate bytes.
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
    size_t limit;
  } cases[] = {
      {"truncated", std::vector<uint8_t>(zlib.begin(), zlib.end() - 6), KH::kMaxDecodedSize},
      {"trailing byte", trailing, KH::kMaxDecodedSize},
      {"corrupt", corrupt, KH::kMaxDecodedSize},
      {"dictionary", dictionary, KH::kMaxDecodedSize},
      {"over its limit", zlib, plainSize - 1},
      {"bomb", ZlibOfZeros(size_t{1} << 20), 4096},
  };
  for (const auto& c : cases) {
    auto decodeBad = [&] { return RecordCodec::Decode(plat::Bytes(c.data), "zlib", c.limit); };
    Result alone;
    // A new thread has no decompressor used before, so this is the error without any history. The
    // join must come before alone is read, as the thread writes to it by reference.
    std::thread([&] { alone = Attempt(decodeBad); }).join();
    EXPECT_TRUE(alone.refused) << c.what;
    // Alternates bad and good streams twice, so each kind also runs right after the other on this
    // thread, with whatever decompressor state it keeps.
    for (int i = 0; i < 2; ++i) {
      ExpectSame(Attempt(decodeBad), alone, c.what);
      EXPECT_TRUE(KH::DecodeData(plat::Bytes(zlib)).deepEquals(good)) << "after " << c.what;
    }
  }
}
