#pragma once
// Lists of text lines.
#include <string>
#include <vector>

#include <vantir/framework/Canvas.h>
#include <vantir/framework/Persistent.h>

class TStrings : public TPersistent {
  VANTIR_CLASS(TStrings)
 public:
  virtual int Count() const = 0;
  virtual std::string Get(int index) const = 0;
  virtual void Put(int index, const std::string& value);
  virtual void Insert(int index, const std::string& value) = 0;
  virtual void Delete(int index) = 0;
  virtual void Clear() = 0;

  std::string Strings(int index) const { return Get(index); }
  std::string operator[](int index) const { return Get(index); }
  int Add(const std::string& value);
  int IndexOf(const std::string& value) const;
  // The lines joined, each ended by a line break; setting splits at "\r\n" or "\n".
  virtual std::string Text() const;
  virtual void SetText(const std::string& value);
  void Assign(TPersistent* source) override;

  // Changes between BeginUpdate and the last EndUpdate are announced once.
  void BeginUpdate();
  void EndUpdate();
  TNotifyEvent OnChange;

 protected:
  void DefineProperties(TFiler& filer) override;
  void Changed();
  virtual void SetUpdateState(bool updating) { (void)updating; }
  int UpdateCount() const { return updateCount_; }

 private:
  int updateCount_ = 0;
  bool changedWhileUpdating_ = false;
};

class TStringList : public TStrings {
  VANTIR_CLASS(TStringList)
 public:
  int Count() const override { return static_cast<int>(lines_.size()); }
  std::string Get(int index) const override;
  void Put(int index, const std::string& value) override;
  void Insert(int index, const std::string& value) override;
  void Delete(int index) override;
  void Clear() override;

 private:
  size_t Check(int index, int limit) const;
  std::vector<std::string> lines_;
};

// Splits text into lines at "\r\n" or "\n"; a final break ends the last line.
std::vector<std::string> SplitLines(const std::string& text);
