#include "platform/windows/Host.h"

#include "platform/dsound/AudioOutput.h"

int THost::MessageBox(HWND, const std::string&, const std::string&, UINT type) {
  // Without anyone to ask, the first button answers.
  switch (type & 0xF) {
    case MB_YESNO: return IDYES;
    default: return IDOK;
  }
}

std::unique_ptr<TAudioOutput> THost::OpenAudioOutput(dsound::TSoundMixer&) { return nullptr; }
