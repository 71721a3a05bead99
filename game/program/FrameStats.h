#pragma once
// Measuring the running game (--stats FILE): how long each frame takes inside the
// process (wall time, and the processor time that is its work), when the first frame
// reached the screen, when every frame was presented, and the timer's own frame rate;
// written as "key value..." lines when the program ends.
#include <cstdint>
#include <string>
#include <vector>

class TMainForm;

class TFrameStats {
 public:
  explicit TFrameStats(std::string fileName) : fileName_(std::move(fileName)) {}
  // Wraps the main window's frame handler.
  void Attach(TMainForm* form);
  // Writes the figures; false when the file cannot be written.
  bool Write() const;

 private:
  std::string fileName_;
  std::vector<double> frameMs_;     // presented frames only: wall time, the wait for the
                                   // vertical blank included
  std::vector<double> frameCpuMs_;  // the processor time the frame took
  double firstPresentRealtime_ = 0;  // seconds since the epoch, 0 before the first
  std::vector<double> presentRealtime_;  // the end of each presented frame, as above
  std::vector<int32_t> framesPerSecond_;  // the timer's figure at each presented frame
};
