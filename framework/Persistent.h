#pragma once
// Objects that can be assigned to each other and stored in forms.
#include <functional>
#include <map>
#include <string>

#include <vantir/framework/Objects.h>
#include <vantir/framework/TypInfo.h>

class TStream;

// Handed to DefineProperties: a class declares the stored properties it reads and
// writes itself (raw tables, picture and wave data).
class TFiler {
 public:
  virtual ~TFiler() = default;
  // A value in the stored form's own notation (number, string, identifier, set, binary).
  virtual void DefineProperty(const std::string& name,
                              std::function<void(const TPropValue&)> readData,
                              std::function<TPropValue()> writeData, bool hasData) = 0;
  // Binary data, stored as hexadecimal in braces.
  virtual void DefineBinaryProperty(const std::string& name,
                                    std::function<void(TStream&)> readData,
                                    std::function<void(TStream&)> writeData, bool hasData) = 0;
};

// An object with published properties that a stored form reads and writes.
class TPersistent : public TObject {
  VANTIR_CLASS(TPersistent)
 public:
  // Copies source into this object; asks source's AssignTo when this class does not
  // know it, and refuses with EConvertError when neither does.
  virtual void Assign(TPersistent* source);
  // The dotted path of the object for messages ("MainForm.DXDraw").
  virtual std::string GetNamePath();

  // Names of the methods events were bound to from a stored form, by property name.
  std::map<std::string, std::string> EventBindings;

 protected:
  virtual void AssignTo(TPersistent* dest);
  virtual void DefineProperties(TFiler& filer);
  virtual TPersistent* GetOwner() { return nullptr; }

  friend class TReader;
  friend class TWriter;
  friend class TFormChecker;
};
