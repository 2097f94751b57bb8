// Image files that cannot be read as a key image are as if they were not
// there: the look-up neither blocks nor reads without bound.
#include "platform/uikit/image.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "gtest/gtest.h"
#include "platform/coregraphics/context.h"
#include "platform/foundation/bundle.h"
#include "platform/uikit/screen.h"

namespace uikit {
namespace {

namespace cg = coregraphics;

constexpr std::uintmax_t kLargest = 16 << 20;

class UnreadableImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        std::filesystem::temp_directory_path() / ("uikit-unreadable-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    foundation::Bundle::mainBundle().setResourcePath(folder_.string());
    UIScreen::mainScreen().setScale(1);
  }
  void TearDown() override {
    foundation::Bundle::mainBundle().setResourcePath("");
    std::filesystem::remove_all(folder_);
    UIScreen::mainScreen().setScale(std::nullopt);
  }
  // A small PNG padded after its end to size bytes (0: not padded); the
  // decoder reads it whatever the padding.
  void WritePng(const std::string& name, std::uintmax_t size = 0) {
    auto context = cg::CGBitmapContextCreate(4, 4);
    cg::CGContextSetFillColorWithColor(context.get(), cg::CGColor{1, 0, 0, 1});
    cg::CGContextFillRect(context.get(), CGRectMake(0, 0, 4, 4));
    const auto bytes = cg::CGImageCreatePNGData(cg::CGBitmapContextCreateImage(context.get()));
    std::ofstream(folder_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes->data()),
               static_cast<std::streamsize>(bytes->size()));
    if (size != 0) std::filesystem::resize_file(folder_ / name, size);
  }
  std::filesystem::path folder_;
};

TEST_F(UnreadableImageTest, FolderFifoDeviceAndTooBigAreNotFound) {
  std::filesystem::create_directory(folder_ / "folder.png");
  ASSERT_EQ(mkfifo((folder_ / "fifo.png").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", folder_ / "zero.png");
  WritePng("big.png", kLargest + 1);
  WritePng("largest.png", kLargest);

  EXPECT_EQ(UIImage::imageNamed(u"folder"), nullptr);
  EXPECT_EQ(UIImage::imageNamed(u"fifo"), nullptr);
  EXPECT_EQ(UIImage::imageNamed(u"zero"), nullptr);
  EXPECT_EQ(UIImage::imageNamed(u"big"), nullptr);
  const auto largest = UIImage::imageNamed(u"largest");
  ASSERT_TRUE(largest);
  EXPECT_EQ(largest->size(), CGSizeMake(4, 4));
}

// A sharper file that cannot be read gives way to the plain one.
TEST_F(UnreadableImageTest, UnreadableSharpFileFallsBackToThePlainOne) {
  ASSERT_EQ(mkfifo((folder_ / "key@2x.png").c_str(), 0600), 0);
  WritePng("key.png");
  UIScreen::mainScreen().setScale(2);
  const auto key = UIImage::imageNamed(u"key");
  ASSERT_TRUE(key);
  EXPECT_EQ(key->scale(), 1);
}

}  // namespace
}  // namespace uikit
