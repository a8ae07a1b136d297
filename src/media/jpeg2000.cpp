/*
 * Reads and writes JPEG-2000 pictures through OpenJPEG without touching the disk. A tMemory record
 * pairs a byte array with a position, and makeStream attaches the read or write, skip and seek
 * callbacks to it, so the codec reads from or appends to that array. Decoding picks the JP2 or raw
 * code-stream codec from the leading signature and checks the header against an optional pixel
 * limit before any samples are decoded. It then converts one to four components into 8-bit ARGB.
 * Encoding copies an RGB32 image into three 8-bit components and writes a lossless JP2.
 */
#include "media/jpeg2000.h"

#include <openjpeg.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const unsigned char kJp2Signature[] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
const unsigned char kJ2kSignature[] = {0xFF, 0x4F, 0xFF, 0x51};

// Data shorter than the signature answers false, so memcmp never reads past the end of the array.
bool startsWith(const QByteArray& data, const unsigned char* sig, size_t n) {
  return static_cast<size_t>(data.size()) >= n && std::memcmp(data.constData(), sig, n) == 0;
}

// A memory stream for OpenJPEG: reading from a byte array, or writing into one.
struct tMemory {
  // Not owned; the array must outlive the stream made on this record.
  QByteArray* data;
  OPJ_OFF_T pos = 0;
};

// Copies at most what is left after pos. Once pos has reached the end it answers (OPJ_SIZE_T)-1,
// which OpenJPEG takes as end of stream. Example: size 100, pos 90, n 64 copies 10 bytes and moves
// pos to 100.
OPJ_SIZE_T readFn(void* buffer, OPJ_SIZE_T n, void* user) {
  auto* m = static_cast<tMemory*>(user);
  const OPJ_OFF_T left = m->data->size() - m->pos;
  if (left <= 0) return static_cast<OPJ_SIZE_T>(-1);
  const OPJ_SIZE_T take = std::min<OPJ_SIZE_T>(n, static_cast<OPJ_SIZE_T>(left));
  std::memcpy(buffer, m->data->constData() + m->pos, take);
  m->pos += static_cast<OPJ_OFF_T>(take);
  return take;
}

// Grows the array when a write runs past its end; a write after a seek back overwrites in place.
// Example: size 10, pos 8, n 5 resizes the array to 13 and leaves pos at 13.
OPJ_SIZE_T writeFn(void* buffer, OPJ_SIZE_T n, void* user) {
  auto* m = static_cast<tMemory*>(user);
  const OPJ_OFF_T end = m->pos + static_cast<OPJ_OFF_T>(n);
  if (end > m->data->size()) m->data->resize(end);
  std::memcpy(m->data->data() + m->pos, buffer, n);
  m->pos = end;
  return n;
}

// Moves pos by n but never below 0. A position past the end is allowed and makes the next read
// report end of stream.
OPJ_OFF_T skipFn(OPJ_OFF_T n, void* user) {
  auto* m = static_cast<tMemory*>(user);
  m->pos = std::max<OPJ_OFF_T>(0, m->pos + n);
  return n;
}

OPJ_BOOL seekFn(OPJ_OFF_T pos, void* user) {
  auto* m = static_cast<tMemory*>(user);
  if (pos < 0) return OPJ_FALSE;
  m->pos = pos;
  return OPJ_TRUE;
}

// The input stream is told the total length of the data. The user data gets no free function
// because the tMemory record belongs to the caller's frame.
opj_stream_t* makeStream(tMemory* m, bool input) {
  opj_stream_t* s = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, input ? OPJ_TRUE : OPJ_FALSE);
  opj_stream_set_user_data(s, m, nullptr);
  if (input) {
    opj_stream_set_user_data_length(s, static_cast<OPJ_UINT64>(m->data->size()));
    opj_stream_set_read_function(s, readFn);
  } else {
    opj_stream_set_write_function(s, writeFn);
  }
  opj_stream_set_skip_function(s, skipFn);
  opj_stream_set_seek_function(s, seekFn);
  return s;
}

// Brings a sample of any precision into 0..255. Signed samples are first shifted up by half their
// range, wider ones are shifted right and narrower ones left. Example: a signed 12-bit −2048
// becomes 0, then 0 >> 4 = 0; an unsigned 4-bit 15 becomes 15 << 4 = 240.
int scaled(int v, const opj_image_comp_t& c) {
  if (c.sgnd) v += 1 << (c.prec - 1);
  if (c.prec > 8) v >>= (c.prec - 8);
  else if (c.prec < 8) v <<= (8 - c.prec);
  return std::clamp(v, 0, 255);
}

}  // namespace

// Only the first bytes are compared, so the start of a file is enough.
bool IsJpeg2000Data(const QByteArray& head) {
  return startsWith(head, kJp2Signature, sizeof kJp2Signature) || startsWith(head, kJ2kSignature, sizeof kJ2kSignature);
}

QImage DecodeJpeg2000(const QByteArray& bytes) { return DecodeJpeg2000(bytes, 0); }

QImage DecodeJpeg2000(const QByteArray& bytes, int64_t maxPixels) {
  if (!IsJpeg2000Data(bytes)) return {};
  // Works on a copy because tMemory holds a non-const pointer.
  QByteArray data = bytes;
  tMemory m{&data};
  const bool jp2 = startsWith(bytes, kJp2Signature, sizeof kJp2Signature);
  opj_codec_t* codec = opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
  opj_dparameters_t params;
  opj_set_default_decoder_parameters(&params);
  opj_stream_t* stream = makeStream(&m, true);
  opj_image_t* image = nullptr;
  QImage result;
  // Runs on the header alone, so an oversized picture is refused before its samples are decoded. A
  // limit of 0 or below accepts every size. With a limit set, more than four components are
  // refused as well.
  const auto withinLimit = [maxPixels](const opj_image_t* img) {
    if (maxPixels <= 0) return true;
    const int64_t w = static_cast<int64_t>(img->x1) - img->x0, h = static_cast<int64_t>(img->y1) - img->y0;
    return w > 0 && h > 0 && w * h <= maxPixels && img->numcomps <= 4;
  };
  // Each step runs only if the previous one succeeded. On any failure result stays null, and the
  // cleanup below still runs.
  if (opj_setup_decoder(codec, &params) && opj_read_header(stream, codec, &image) &&
      withinLimit(image) && opj_decode(codec, stream, image) && opj_end_decompress(codec, stream) && image->numcomps > 0) {
    const opj_image_comp_t& c0 = image->comps[0];
    const int w = static_cast<int>(c0.w), h = static_cast<int>(c0.h);
    // Components of differing sizes, or without sample data, are not converted, which leaves the
    // result null.
    bool sameSize = true;
    for (OPJ_UINT32 i = 0; i < image->numcomps; ++i)
      if (image->comps[i].w != c0.w || image->comps[i].h != c0.h || !image->comps[i].data) sameSize = false;
    if (w > 0 && h > 0 && sameSize) {
      result = QImage(w, h, QImage::Format_ARGB32);
      // One component is grey, two are grey plus alpha, three are RGB and four are RGBA; alpha
      // therefore sits at index 1 or 3.
      const bool color = image->numcomps >= 3;
      const bool alpha = image->numcomps == 2 || image->numcomps >= 4;
      for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < w; ++x) {
          const int i = y * w + x;
          const int r = scaled(image->comps[0].data[i], image->comps[0]);
          const int g = color ? scaled(image->comps[1].data[i], image->comps[1]) : r;
          const int b = color ? scaled(image->comps[2].data[i], image->comps[2]) : r;
          const int ai = color ? 3 : 1;
          const int a = alpha ? scaled(image->comps[ai].data[i], image->comps[ai]) : 255;
          line[x] = qRgba(r, g, b, a);
        }
      }
    }
  }
  // image stays null when the header could not be read.
  if (image) opj_image_destroy(image);
  opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  return result;
}

QByteArray EncodeJpeg2000(const QImage& source) {
  if (source.isNull()) return {};
  // RGB32 gives every pixel the fixed layout that qRed, qGreen and qBlue read; alpha is dropped.
  const QImage img = source.convertToFormat(QImage::Format_RGB32);
  const int w = img.width(), h = img.height();
  opj_image_cmptparm_t parms[3];
  std::memset(parms, 0, sizeof parms);
  for (auto& p : parms) {
    p.dx = p.dy = 1;
    p.w = static_cast<OPJ_UINT32>(w);
    p.h = static_cast<OPJ_UINT32>(h);
    p.prec = 8;
    p.sgnd = 0;
  }
  opj_image_t* image = opj_image_create(3, parms, OPJ_CLRSPC_SRGB);
  if (!image) return {};
  image->x0 = image->y0 = 0;
  image->x1 = static_cast<OPJ_UINT32>(w);
  image->y1 = static_cast<OPJ_UINT32>(h);
  for (int y = 0; y < h; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      image->comps[0].data[y * w + x] = qRed(line[x]);
      image->comps[1].data[y * w + x] = qGreen(line[x]);
      image->comps[2].data[y * w + x] = qBlue(line[x]);
    }
  }
  opj_cparameters_t params;
  opj_set_default_encoder_parameters(&params);
  params.tcp_numlayers = 1;
  params.tcp_rates[0] = 0;  // lossless
  params.cp_disto_alloc = 1;
  // One resolution level per doubling of the smaller side, between 1 and 6. Example: 100×40 gives
  // log2(40) = 5.32, truncated to 5, plus 1 = 6; a 3×3 image gives 1 + 1 = 2.
  params.numresolution = std::max(1, std::min(6, static_cast<int>(std::log2(std::max(1, std::min(w, h)))) + 1));
  QByteArray out;
  tMemory m{&out};
  opj_codec_t* codec = opj_create_compress(OPJ_CODEC_JP2);
  opj_stream_t* stream = makeStream(&m, false);
  const bool ok = opj_setup_encoder(codec, &params, image) && opj_start_compress(codec, image, stream) &&
                  opj_encode(codec, stream) && opj_end_compress(codec, stream);
  opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  opj_image_destroy(image);
  // Any failed step gives an empty array, even when part of the file was already written.
  return ok ? out : QByteArray();
}
