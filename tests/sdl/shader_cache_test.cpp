// Mesa's shader cache lives in the build folder (next to the executable), never in the user's home,
// and a folder the caller chose is left alone.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "sdl/platform.h"

namespace {

// Saves the MESA_SHADER_CACHE_DIR environment variable before the test and restores it afterwards,
// because the test clears and overwrites it to try sdl::UseLocalShaderCache both ways, and the
// environment is shared by the whole process.
class ShaderCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copies the text, since a later setenv may invalidate the pointer. An unset variable leaves
    // saved_ empty, which TearDown answers by unsetting it again.
    if (const char* v = std::getenv("MESA_SHADER_CACHE_DIR")) saved_ = v;
  }
  void TearDown() override {
    if (saved_)
      setenv("MESA_SHADER_CACHE_DIR", saved_->c_str(), 1);
    else
      unsetenv("MESA_SHADER_CACHE_DIR");
  }

 private:
  std::optional<std::string> saved_;
};

TEST_F(ShaderCacheTest, GoesNextToTheExecutableUnlessAlreadyChosen) {
  char* base = SDL_GetBasePath();
  ASSERT_NE(base, nullptr) << SDL_GetError();
  const std::filesystem::path executableFolder(base);
  // SDL hands this string over to the caller; executableFolder already holds its own copy.
  SDL_free(base);

  unsetenv("MESA_SHADER_CACHE_DIR");
  const std::string dir = sdl::UseLocalShaderCache();
  EXPECT_EQ(std::filesystem::path(dir), executableFolder / "mesa-shader-cache");
  EXPECT_TRUE(std::filesystem::is_directory(dir)) << dir;
  ASSERT_NE(std::getenv("MESA_SHADER_CACHE_DIR"), nullptr);
  EXPECT_EQ(std::string(std::getenv("MESA_SHADER_CACHE_DIR")), dir) << "Mesa reads the folder from the environment";

  setenv("MESA_SHADER_CACHE_DIR", "chosen-by-the-caller", 1);
  EXPECT_EQ(sdl::UseLocalShaderCache(), "chosen-by-the-caller");
  EXPECT_EQ(std::string(std::getenv("MESA_SHADER_CACHE_DIR")), "chosen-by-the-caller");
}

}  // namespace
