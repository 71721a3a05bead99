#pragma once
// Stored forms: the text form of a component tree, as the program's forms are
// compiled in (see framework/Resources.h).
//
//   object MainForm: TMainForm
//     Caption = 'Vantir'
//     Color = clBtnFace
//     Font.Name = 'ＭＳ Ｐゴシック'
//     OnCreate = FormCreate
//     object DXDraw: TDXDraw
//       Options = [doAllowReboot, doFlip]
//       Display.Width = 640
//     end
//     object ImageList: TDXImageList
//       DXDraw = DXDraw
//       Items = <
//         item
//           Name = 'ball'
//           Picture.Data = {
//             0A1B2C...}
//         end>
//     end
//   end
//
// Values: integers (decimal, negative, $hex), floats, strings ('it''s', UTF-8 inside
// the quotes, #nnn code points, parts joined by '+' across lines), identifiers
// (True/False, enumeration values, colour names), sets [a, b], string lists
// ('a' 'b'), collections <item ... end>, binary data {hex}. A dotted name reaches
// into a sub-object (Font.Name). Properties a class defines itself are read and
// written through its DefineProperties handlers.
//
// Reading, in order: the root takes the stored name and is marked loading; each
// property is applied in the order stored; each nested object is made by its
// class (owned by the root, marked loading, named, put into the root's published
// field of that name, given its parent when it has one) unless the root already
// owns a component of that name and class, which is then read into. Events are
// bound to the root's published methods as they are read. Component references
// are resolved once the whole form is read; then Loaded runs on the root and on
// every component read, in the order they were read.
//
// A root class that publishes fields or methods needs a field for every named
// component at the form's top level: EReadError naming the class and the field.
//
// A malformed form raises EReadError (EClassNotFound for an unknown class) naming
// the line; the components made by the failed read are freed again. Exceptions
// raised by a property setter or by a class's own handler pass unchanged.
#include <string>
#include <string_view>

class TComponent;

// Reads a stored form into root, an existing instance of the stored class (or of
// a class derived from it). sourceName names the form in error messages.
void ReadComponentText(TComponent* root, std::string_view text, const std::string& sourceName = "");

// Reads the compiled-in form resource of that name into root. By convention a
// form's resource is named after its class: TMainForm reads "TMainForm".
// EResNotFound when there is no such resource.
void ReadComponentResource(TComponent* root, const std::string& resourceName);

// Writes root and every component it stores (TComponent::GetChildren) as text.
// Reading the result into a fresh instance of the same class gives the same tree.
std::string WriteComponentText(TComponent* root);

// Checks the syntax of a stored form without applying it: EReadError naming the
// line when malformed. Never crashes or hangs, whatever the input (fuzz target).
void CheckFormTextSyntax(std::string_view text);

// Checks that every property a stored form sets is one its classes have, without
// reading the form into anything (vantir-embed does, as a program is built):
// EReadError naming the line and the property otherwise, as reading it would. The
// root's properties are checked against rootClass, the form class's base as the
// library knows it; components of classes the library does not know (a program's
// own) are passed over. EReadError naming the line when malformed; EClassNotFound
// when the library has no component class rootClass.
void CheckFormProperties(std::string_view text, const std::string& sourceName,
                         const std::string& rootClass = "TForm");
