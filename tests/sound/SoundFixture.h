#pragma once
// What the sound tests share: the game's committed sound, RIFF bytes built by hand,
// and a form holding a sound component and a wave list over the headless host.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <vantir/framework/Forms.h>
#include <vantir/framework/Streams.h>
#include <vantir/platform/headless/HeadlessHost.h>
#include <vantir/sound/DXSounds.h>
#include <vantir/sound/Wave.h>

inline std::vector<uint8_t> GameSoundFile() {
  std::ifstream in(std::string(VANTIR_SOURCE_DIR) + "/game/art/snd.wav", std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Chunks appended one after another: id, 32-bit length, body (and a pad byte when the
// body is odd unless told otherwise).
struct TRiffBuilder {
  std::vector<uint8_t> bytes;
  TRiffBuilder& Raw(const std::string& text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
  }
  TRiffBuilder& Length(uint32_t n) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(n >> (8 * i)));
    return *this;
  }
  TRiffBuilder& Chunk(const std::string& id, const std::vector<uint8_t>& body, bool pad = true) {
    Raw(id).Length(static_cast<uint32_t>(body.size()));
    bytes.insert(bytes.end(), body.begin(), body.end());
    if (pad && body.size() % 2) bytes.push_back(0);
    return *this;
  }
  TRiffBuilder& Header() { return Raw("RIFF").Length(0).Raw("WAVE"); }
};

inline std::vector<uint8_t> PcmFormat(int rate, int channels, int bits) {
  const int align = channels * bits / 8;
  const uint32_t avg = static_cast<uint32_t>(rate * align);
  return {1, 0, static_cast<uint8_t>(channels), 0,
          static_cast<uint8_t>(rate), static_cast<uint8_t>(rate >> 8), static_cast<uint8_t>(rate >> 16), 0,
          static_cast<uint8_t>(avg), static_cast<uint8_t>(avg >> 8), static_cast<uint8_t>(avg >> 16), 0,
          static_cast<uint8_t>(align), 0, static_cast<uint8_t>(bits), 0};
}

inline void ReadInto(TWave& wave, const std::vector<uint8_t>& bytes) {
  TMemoryStream stream;
  if (!bytes.empty()) stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  stream.SetPosition(0);
  wave.ReadWave(stream);
}

inline std::vector<uint8_t> Written(TWave& wave) {
  TMemoryStream stream;
  wave.WriteWave(stream);
  return stream.Bytes();
}

// The game's arrangement: a form, its sound component and a wave list bound to it
// holding "snd". The device opens as a stored form's loading would open it.
class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetHost(&host);
    form = new TForm(nullptr);
    list = new TDXWaveList(form);
    sound = new TDXSound(form);
    item = static_cast<TWaveCollectionItem*>(list->Items()->Add());
    item->SetName("snd");
    ReadInto(*item->Wave(), GameSoundFile());
    list->SetDXSound(sound);
  }
  void TearDown() override {
    delete form;
    EXPECT_EQ(DSoundBufferCount(), 0);
    SetHost(nullptr);
  }
  void Open() {
    sound->Loaded();
    ASSERT_TRUE(sound->DeviceOpen());
  }

  THeadlessHost host;
  TForm* form = nullptr;
  TDXWaveList* list = nullptr;
  TDXSound* sound = nullptr;
  TWaveCollectionItem* item = nullptr;
};
