// Writes LightWave envelope blocks and ".env" files; runs when fixtures and sample content are
// made.
#include "tools/lightwave/envelope_writer.h"

#include <charconv>
#include <cmath>

namespace zarvo::tools::lightwave {

EnvelopeBlock constant_envelope(float value) {
  EnvelopeBlock e;
  // The six parameters stay 0, so a value of 1 is later written as "Key 1" followed by eight
  // zeros.
  e.keys.push_back(KeyLine{value, 0, 0, {}});
  return e;
}

EnvelopeBlock ramp_envelope(float from, float to, float seconds, int32_t post) {
  EnvelopeBlock e;
  e.keys = {KeyLine{from, 0, 0, {}}, KeyLine{to, seconds, 3, {}}};  // shape 3: linear into the key
  e.post = post;
  return e;
}

std::string format_float(float value) {
  if (value == 0) return "0";  // no "-0" in the files
  char buf[32];
  // Called without a format or precision, to_chars picks the shortest exact form, which may have
  // an exponent. It writes no terminator, so the string is built up to result.ptr.
  const auto result = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, result.ptr);
}

void write_envelope_block(std::string& out, const EnvelopeBlock& envelope) {
  out += "{ Envelope\n  ";
  // The key count goes ahead of the keys and must equal the number of Key lines that follow.
  out += std::to_string(envelope.keys.size());
  out += '\n';
  for (const KeyLine& k : envelope.keys) {
    out += "  Key ";
    out += format_float(k.value) + ' ' + format_float(k.time) + ' ' + std::to_string(k.shape);
    for (float p : k.p) out += ' ' + format_float(p);
    out += '\n';
  }
  // The behaviours close the block after the last key, before side first.
  out += "  Behaviors " + std::to_string(envelope.pre) + ' ' + std::to_string(envelope.post) + '\n';
  out += "}\n";
}

std::string envelope_file_text(const EnvelopeBlock& envelope) {
  std::string out;
  write_envelope_block(out, envelope);
  return out;
}

}  // namespace zarvo::tools::lightwave
