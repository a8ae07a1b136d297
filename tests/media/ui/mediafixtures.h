#pragma once
// Media files written at test time: PCM WAVs, MJPEG AVIs whose frames show their number, and
// PDFs. Nothing comes from elsewhere.
#include <QColor>
#include <QImage>
#include <QString>
#include <functional>

namespace mediafixtures {

// A mono 16-bit 8 kHz WAV of `ms` milliseconds (a tone).
void WriteWav(const QString& path, int ms);
// An MJPEG AVI of `frames` frames at `fps` frames per second, `w` x `h` pixels. Frame n shows
// its number and is filled with FrameColor(n).
void WriteMjpegAvi(const QString& path, int frames, int fps = 10, int w = 160, int h = 120);
QColor FrameColor(int n);
// The frame number whose colour is nearest to the picture's colour at its top left corner
// (-1 for a null picture).
int FrameNumberOf(const QImage& picture, int frames);
// A PDF of `pages` A4 pages written through QPdfWriter; page n has a black box and its number.
void WritePdf(const QString& path, int pages);
// A one-page PDF whose standard security handler wants a password nobody knows.
void WriteEncryptedPdf(const QString& path);
void WriteBytes(const QString& path, const QByteArray& data);
QByteArray RandomBytes(int n);

// Processes events until done() answers true or ms milliseconds passed; answers done().
bool WaitUntil(const std::function<bool()>& done, int ms);

}  // namespace mediafixtures
