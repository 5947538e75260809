#include "bitmap/bitmap.h"

#include <cstring>
#include <exception>

#include "bitmap/dib_exception.h"
#include "bitmap/messages.h"
#include "bitmap/pixel_codec.h"

namespace gridseek {

void 位图::SetError(const char* text) noexcept {
  std::strncpy(errorText_, text, sizeof errorText_ - 1);
  errorText_[sizeof errorText_ - 1] = '\0';
}

void 位图::Unload() noexcept {
  loaded_ = false;
  image_ = BmpView{};
  storage_ = ByteSequence();
  pixels_ = nullptr;
}

bool 位图::载入数据(std::span<const std::uint8_t> data) noexcept { return Load(data, nullptr); }

bool 位图::载入数据(ByteSequence&& data) noexcept {
  ByteSequence file = std::move(data);
  return Load(file.span(), &file);
}

bool 位图::Load(std::span<const std::uint8_t> file, ByteSequence* adopt) noexcept {
  errorText_[0] = '\0';
  Unload();
  try {
    const std::optional<BmpView> view = ViewBmp(file);
    if (!view) throw CDIBException(messages::kUnsupportedData);

    const auto pixelBytes = static_cast<std::size_t>(view->header.pixelBytes);
    std::size_t offset = 0;
    if (adopt != nullptr) {
      storage_ = std::move(*adopt);
      offset = static_cast<std::size_t>(view->header.pixelOffset);
    } else {
      auto copy = ByteSequence::TryAllocate(pixelBytes);
      if (!copy) throw CDIBException(messages::kUnsupportedData);
      std::memcpy(copy->data(), view->pixels, pixelBytes);
      storage_ = std::move(*copy);
    }
    image_ = *view;
    pixels_ = storage_.data() + offset;
    image_.pixels = pixels_;
    loaded_ = true;
    return true;
  } catch (const std::exception& failure) {
    Unload();
    SetError(failure.what());
    return false;
  }
}

// Empties errorText, then finds pixel (x, y). Failures are reported without
// an exception: a search probes the border of the picture constantly and must
// not pay for a throw each time.
std::optional<std::uint64_t> 位图::Address(std::int32_t x, std::int32_t y) noexcept {
  errorText_[0] = '\0';
  if (!loaded_) {
    SetError(messages::kNoImage);
    return std::nullopt;
  }
  const auto at = image_.geometry.Locate(x, y);
  if (!at) SetError(messages::kOutOfBounds);
  return at;
}

Colour 位图::ReadPixel(std::int32_t x, std::int32_t y) noexcept {
  const auto at = Address(x, y);
  return at ? DecodePixel(image_, *at, x) : kBlack;
}

bool 位图::WritePixel(std::int32_t x, std::int32_t y, Colour colour) noexcept {
  const auto at = Address(x, y);
  if (!at) return false;
  if (!EncodePixel(image_, pixels_, *at, x, colour)) {
    SetError(messages::kBadColourIndex);
    return false;
  }
  return true;
}

}  // namespace gridseek
