#include "tools/common/gbk.h"

#include <QByteArray>
#include <QStringDecoder>
#include <QStringEncoder>
#include <stdexcept>

namespace tools {

namespace {

// Qt reaches GBK through ICU; without it the tools cannot show their texts.
constexpr char kGbk[] = "GBK";

void RequireValid(const QStringConverter& converter) {
  if (!converter.isValid()) throw std::runtime_error("this Qt has no GBK converter");
}

}  // namespace

QString FromGbk(const std::string& bytes) {
  QStringDecoder decoder(kGbk);
  RequireValid(decoder);
  return decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::string ToGbk(const QString& text) {
  QStringEncoder encoder(kGbk);
  RequireValid(encoder);
  const QByteArray bytes = encoder.encode(text);
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace tools
