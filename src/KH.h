#pragma once
// The system's static helper class: record encoding, copies, Base64, the byte scrambler, number,
// angle, geometry, vector and matrix helpers. Scratch state, where a helper keeps any, is per thread
// because the worker program runs the same helpers on its own thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Matrix3D.h"
#include "Vector3D.h"
#include "codec/RecordCodec.h"
#include "plat/Bytes.h"
#include "plat/image/FileChooser.h"
#include "plat/Geometry2D.h"
#include "plat/display/Node.h"
#include "plat/Pixels.h"
#include "plat/Value.h"

// A plain 2D point (the lower-case x, y form of the geometry helpers).
struct Point2 {
  double x = 0;
  double y = 0;
  bool operator==(const Point2&) const = default;
};

class KH {
 public:
  // ---------------------------------------------------------------------------------------------
  // Record encoding (KHCodec.cpp over the codec library shared with the game server)

  // Thrown by DecodeData for anything that is not a complete, well-formed encoding.
  using DecodeError = RecordCodec::DecodeError;

  // Decoding refuses anything that would inflate beyond this many bytes, and values nested deeper
  // than kMaxDepth lists and records; encoding and copying refuse the same depth, which also stops
  // a list that contains itself.
  static constexpr size_t kMaxDecodedSize = RecordCodec::kMaxDecodedSize;
  static constexpr int kMaxDepth = RecordCodec::kMaxDepth;

  // Record encoding: "zlib" (default) or "lzma" (the legacy .lzma container). Encoding throws
  // std::invalid_argument for another compression name or a value nested too deeply. Decoding
  // reads the whole block whatever its position and leaves it unchanged; an unknown tag in the
  // structure decodes as an absent value (encoded again as null).
  static plat::BytesRef EncodeData(const plat::Value& inputdata, std::string_view comptype = "zlib");
  static plat::Value DecodeData(const plat::Bytes& encdata, std::string_view comptype = "zlib");
  static plat::Value DecodeData(const plat::BytesRef& encdata, std::string_view comptype = "zlib") {
    if (!encdata) throw DecodeError("record encoding: no data");
    return DecodeData(*encdata, comptype);
  }
  // The form before compression: header, structure stream, content stream.
  static std::vector<uint8_t> EncodeUncompressed(const plat::Value& inputdata);
  static plat::Value DecodeUncompressed(const uint8_t* data, size_t size);

  static plat::Value CopyObject(const plat::Value& data);
  static bool IsDecimal(double num);
  static std::string BytearrayToBase64(const plat::Bytes& str, bool urlsafe = false);
  // Throws DecodeError for text that is not Base64 (padding may be left out).
  static plat::BytesRef Base64ToBytearray(std::string_view b64str, bool urlsafe = false);

  // ---------------------------------------------------------------------------------------------
  // Keyed byte scrambler (codec library). The key is taken as UTF-16 code units; a key of fewer
  // than two units throws std::invalid_argument.

  static plat::BytesRef EnCrypt(const plat::Bytes& data, std::string_view key);
  static plat::BytesRef DeCrypt(const plat::Bytes& data, std::string_view key);

  // ---------------------------------------------------------------------------------------------
  // Numbers and angles (KHNumbers.cpp). Angles are in degrees unless a name says radians.
  // Arguments called whole are cut to 32-bit integers the way the script language does.

  static constexpr double kPi = 3.141592653589793;
  static constexpr double kDegToRad = 0.01745329251994;
  static constexpr double kRadToDeg = 57.29577951308232;

  static double Abs(double x);
  static int32_t GetSign(double num);
  static double GetDiff(double num1, double num2);
  static double Round(double num, double digits = 0);
  static double Ceil(double num, double digits = 0);
  static double Floor(double num, double digits = 0);
  static double TrimNum(double num, double min, double max);
  static bool IsEven(double num);
  // Uses a generator of the calling thread.
  static double Random(double min, double max);
  // Makes Random repeatable on the calling thread (tests).
  static void SeedRandom(uint64_t seed);
  static double DegToBound(double deg);
  static double DegToRad(double angle);
  static double RadToDeg(double angle);
  static double GetCirc(double radius);
  static int32_t TrimNumCirc(double i, double max);
  static int32_t GetCirDiff(double num1, double num2, double tot);
  static double GetAngleDiff(double angle1, double angle2);
  // {L, A, R, D, AD}
  static plat::Value GetProjectionData(double angle1, double angle2, double force);
  static double CorrectPrecision(double val);

  // ---------------------------------------------------------------------------------------------
  // 2D geometry (KHGeometry2D.cpp). Bearings: 0 along +y, 90 along +x. Polar records are {L, A};
  // point records are {X, Y}.

  static plat::Value GetVecData(double x, double y);
  static plat::Value GetVecData2(double x, double y);
  static plat::Value AddVecs(const plat::Value& vecs);
  static plat::Value SubVecs(const plat::Value& vecs);
  static plat::Value GetLineVec(const plat::Value& p1, const plat::Value& p2);
  static plat::Value GetCirclePoint(double sx, double sy, double rad, double ang);
  static double GetConfinementRatio(double cnterw, double cnterh, double cntw, double cnth,
                                    bool useallspace);
  // Record "X-Y" -> {C, X, Y}; empty for a rot other than 0, 90, 180 or 270.
  static plat::Value GetMatrixGrid(double size, double rot);
  static bool HitTestRectangle(double rx, double ry, double rw, double rh, double tx, double ty);
  static bool HitTestRectangle2(double rx, double ry, double rw, double rh, double tx, double ty);
  static bool HitTestRotRectangle(double rx, double ry, double rw, double rh, double rrot,
                                  double tx, double ty);
  static std::optional<Point2> LineIntersect(const Point2& a, const Point2& b, const Point2& e,
                                             const Point2& f);
  // A point record or null.
  static plat::Value LineIntersect2(const plat::Value& a, const plat::Value& b,
                                    const plat::Value& e, const plat::Value& f, bool abasseg,
                                    bool efasseg);
  // {inside, tangent, intersects, enter, exit}; enter and exit are {x, y} records or null.
  static plat::Value lineIntersectCircle(const plat::Value& a, const plat::Value& b,
                                         const plat::Value& c, double r = 1);
  static std::optional<Point2> ClosetPointOnLineFromPoint(const Point2& p1, const Point2& p2,
                                                          const Point2& pt);
  static bool PointIsInTriangle(const Point2& p1, const Point2& p2, const Point2& p3,
                                const Point2& pt);

  // ---------------------------------------------------------------------------------------------
  // 3D vectors and matrices (KHVectors.cpp). Targets may be the inputs themselves: every result
  // is computed before it is stored. Normalising a zero-length vector gives (0, 0, 0).

  static void VectorCrossProduct(const Vector3D& vec1, const Vector3D& vec2, Vector3D& target);
  static Vector3D& GetTriangleNormal(const Vector3D& p1, const Vector3D& p2, const Vector3D& p3,
                                     Vector3D& target);
  static Vector3D GetNormalVector(const Vector3D& vec, double scale = 1);
  static Vector3D& ProjectVector(const Vector3D& vec, const Vector3D& onto, Vector3D& target);
  static double GetVectorAngleDiff(const Vector3D& vec1, const Vector3D& vec2, const Vector3D& up);
  static void GetPerpendicularVector(const Vector3D& vec, Vector3D& target);
  static void ScaleVector(Vector3D& vec, double sx, double sy, double sz);
  static void RoundVector(Vector3D& vec, double digits);
  static Vector3D& GetVecDiff(const Vector3D& vec1, const Vector3D& vec2, Vector3D& target);
  static double GetVecDiffLen(const Vector3D& vec1, const Vector3D& vec2);

  static void SetMatrixData(Matrix3D& mat, const std::array<double, 16>& data);
  // A null axis is filled from the other two (only the first null one; callers give two or three).
  static Matrix3D& AlignMatrixToAxis(Matrix3D& mat, const Vector3D* xaxis, const Vector3D* yaxis,
                                     const Vector3D* zaxis, const Vector3D& pos);
  // axis "x", "y" or "z"; another name throws std::invalid_argument.
  static void MatrixPointAt(Matrix3D& mat, std::string_view axis, const Vector3D& vec,
                            const Vector3D& pos);
  static Vector3D& GetMatrixVec(const Matrix3D& mat, std::string_view vec, Vector3D& target);
  static void TransformVector(const Matrix3D& mat, const Vector3D& vec, Vector3D& target,
                              bool delta = false);
  static void SetMatrixPosToVec(const Matrix3D& mat, Vector3D& target);
  static void SetMatrixPos(Matrix3D& mat, Vector3D& pos);

  // Byte blocks: 32-bit floats at the block's position in its byte order. A read with too few
  // bytes left throws plat::BytesError and changes nothing.
  static void WriteMatrix3dToBytearray(plat::Bytes& block, const Matrix3D& mat);
  static Matrix3D& CopyMatrix3dFromBytearray(Matrix3D& mat, plat::Bytes& block);
  static void WriteVector3dToBytearray(plat::Bytes& block, const Vector3D& vec);
  static Vector3D& CopyVector3dFromBytearray(Vector3D& vec, plat::Bytes& block);

  // Easing: t time elapsed, b start value, c change, d duration.
  static double EaseIn(double t, double b, double c, double d);
  static double EaseOut(double t, double b, double c, double d);
  static double EaseInOut(double t, double b, double c, double d);

  // ---------------------------------------------------------------------------------------------
  // Bitmaps, display nodes and vector outlines (KHBitmap.cpp, KHDraw.cpp). Bitmaps are
  // straight-alpha; every helper that returns one makes a new one. Whole arguments are cut to
  // 32-bit integers.

  using Bitmap = std::shared_ptr<plat::Pixels>;

  static Bitmap ScaleBitmapData(const plat::Pixels& bitmap, double scale = 1);
  static Bitmap ScaleBitmapDataTo(const plat::Pixels& bitmap, double wid, double hei);
  static Bitmap CenterBitmapData(const plat::Pixels& bitmap, double w, double h);
  static Bitmap RotateBitmapData(const plat::Pixels& bitmap, double rotation);
  static void CopyBmdToBmd(plat::Pixels& bmd1, const plat::Pixels& bmd2, double x, double y);
  static Bitmap SpriteToBitmapData(const plat::Node& node, double scale = 1, double wid = 0,
                                   double hei = 0, double x = 0, double y = 0);
  static bool BitmapDataIsTransparent(const plat::Pixels& bitmap);
  static Bitmap BitmapDataFill(const plat::Pixels& bitmap, double width, double height,
                               const plat::Matrix2D* transform = nullptr);
  static void DrawBitmapDataToSprite(plat::Node& node, double w, double h,
                                     const plat::Pixels& bitmap, const std::string& layout,
                                     const plat::Value& path = {}, bool draw = true);
  // The canvas DrawBitmapDataToSprite fills with (w x h, the bitmap laid out by layout).
  static Bitmap LayoutBitmapData(double w, double h, const plat::Pixels& bitmap,
                                 const std::string& layout);
  // One entry of ColorReplace: the key colour, how far each channel may lie below (MIN) and above
  // (MAX) it, and the paint: T "color" with the 32-bit colour D, or "asset" with the bitmap.
  struct ColorReplacement {
    double R = 0, G = 0, B = 0, MIN = 0, MAX = 0;
    std::string T = "color";
    uint32_t D = 0;
    std::shared_ptr<const plat::Pixels> asset;
  };
  // Throws std::invalid_argument for a range outside 0..255 or another T (nothing is painted).
  static void ColorReplace(plat::Pixels& target, const plat::Pixels& source,
                           const std::vector<ColorReplacement>& entries);
  static int32_t GetImgPxPerInt() { return 35; }
  // Throws plat::JxrError when the encoder fails.
  static plat::BytesRef EncodeBmd(const plat::Pixels& bitmap, plat::BytesRef target = nullptr,
                                  double quant = 15);
  static plat::BytesRef EncodeBmdToPPI(const plat::Pixels& bitmap, double wid, double hei,
                                       double quant = 15);
  static Bitmap ScaleBmdToPPI(const plat::Pixels& bitmap, double wid, double hei);

  static void RemoveSprite(plat::Node& node);
  // Nodes here carry no 3D transform; their 2D placement already is what Cancel3D restores.
  static void Cancel3D(plat::Node& node);
  static bool IsVisible(const plat::Node& node);

  // Paths are lists of point records {X, Y} (Extrude: also O, "T", "B", "L" or "R").
  static void DrawShape(plat::Node& node, const plat::Value& path);
  static void DrawOffsetLine(plat::Node& node, double sx, double sy, double ex, double ey,
                             double soff, double eoff);
  // {SX, SY, EX, EY}
  static plat::Value DrawArc(plat::Node& node, double x, double y, double sa, double ea,
                             double radius, bool linetoo = false);
  static void DrawZeroArc(plat::Node& node, double x, double y, double sa, double ea,
                          double radius);
  static void DrawDoubleArc(plat::Node& node, double x, double y, double sa, double ea,
                            double radius1, double radius2);
  static void DrawRoundedShape(plat::Node& node, const plat::Value& path, double round,
                               bool close = true);
  static void Extrude(plat::Node& node, const plat::Value& path, double len, double off,
                      double rounding, const std::string& dir);

  // ---------------------------------------------------------------------------------------------
  // Colours and transitions (KHColour.cpp). RGB records are {R, G, B} and optionally A (percent).

  static plat::Value GetRGB(double r, double g, double b);
  static plat::Value GetARGB(double r, double g, double b, double a);
  static uint32_t GetHex(double r, double g, double b);
  static uint32_t RGBToHex(const plat::Value& rgb);
  static plat::Value HexToRGB(double color);
  static uint32_t ARGBToHex(const plat::Value& argb);
  static plat::Value HexToARGB(double color);
  static std::string HexToDec(const std::string& hex);
  static std::string DecToHex(const std::string& dec);
  static std::string d2h(double d);
  static plat::Value BlendColor(const plat::Value& color1, const plat::Value& color2,
                                double amount1, double amount2);
  static Bitmap CreatePalette(double wid, double hei, bool neutral = false);
  static plat::Value GetTransition(double start, double stop, double intervals);
  static plat::Value GetRGBTransition(const plat::Value& start, const plat::Value& stop,
                                      double intervals);

  // ---------------------------------------------------------------------------------------------
  // Text, bytes and files (KHText.cpp, KHFiles.cpp). File picking goes through the thread's file
  // chooser (SetFileChooser; none: every pick is cancelled).

  static std::string GetVerticalText(const std::string& text);
  static plat::Value UrlVarsToObject(const std::string& text);
  static plat::BytesRef StringToBytearray(const std::string& text, bool compress);
  static std::string GetFileName(const std::string& name);
  static std::string GetFileType(const std::string& name);

  using ImageLoaded = std::function<void(Bitmap bitmap, const plat::Value& data)>;
  using ImageFailed = std::function<void(const plat::Value& data)>;
  // Callbacks receive `data` only when it is given (not null) for success, and when it is set
  // (not null, 0, false or "") for failure; otherwise they get an absent value.
  static void LoadImage(plat::BytesRef bytes, ImageLoaded onimageloaded,
                        const plat::Value& data = nullptr, ImageFailed onfailed = nullptr);
  // Decodes still pending (tests wait on them with WaitForImageDecodes).
  static size_t PendingImageDecodes();
  static void WaitForImageDecodes();
  // Forgets the decodes still pending: an outcome that comes later goes nowhere. The program's
  // release does this after waiting for them, so that a next program on the thread starts clean.
  static void DropImageDecodes();

  static void SetFileChooser(std::shared_ptr<plat::FileChooser> chooser);
  using FileLoaded = std::function<void(const plat::Value& file)>;
  using FilesReady = std::function<void(const plat::Value& files)>;
  using FileCancel = std::function<void()>;
  static void SaveFile(const std::string& name, plat::BytesRef bytes);
  static void BrowseForFile(const std::string& title, const std::string& types,
                            FileLoaded onfileloaded, bool preloadfile,
                            FileCancel onfilecancel = nullptr);
  static void BrowseForFiles(const std::string& title, const std::string& types,
                             FilesReady onfilesready, bool preloadfiles,
                             FileCancel onfilescancel = nullptr);
  // file: a file record (its F handle is the chosen file's path).
  static void LoadFile(const plat::Value& file, FileLoaded onfileloaded);
  static plat::Value FormatFileData(const plat::ChosenFile& file);

  // ---------------------------------------------------------------------------------------------
  // Dates (KHDate.cpp): local time; time stamps are ms since 1970 UTC. A date is its time stamp.
  // Date records are {D, M (0-11), Y, Hr, Mi, Se}; durations {D, H, M}.

  static double GetMsDay() { return 86400000; }
  static double GetCurrentMSTimeStamp();
  static plat::Value GetCurrentDateData();
  static plat::Value DateDataToString(const plat::Value& date);
  static double TSToDate(double ts) { return ts; }
  static double GetUTCOffset();
  static double GetNextMonth(double date);
  static double GetPrevMonth(double date);
  static double GetTSWeek(double ts);
  static const plat::Value& GetDaysList();
  static const plat::Value& GetMonthsList();
  // Text, or null for an unknown type.
  static plat::Value FormatDate(double date, const std::string& type);
  static plat::Value GetTimelapse(double startdate, double stopdate);
  static std::string FormatTimelapse(const plat::Value& duration);
  // The date record of a time stamp, and the time stamp of a local date.
  static plat::Value DateToData(double ts);
  static double MakeLocalDate(double y, double m, double d, double hr = 0, double mi = 0,
                              double se = 0);

  // ---------------------------------------------------------------------------------------------
  // Lists and records (KHList.cpp). Comparisons are loose: a number equals its text ("5" == 5).

  static bool LooseEquals(const plat::Value& a, const plat::Value& b);
  static plat::Value ObjectToArray(const plat::Value& record);
  static plat::Value ArrayToObject(const plat::Value& list, const std::string& att);
  static plat::Value CreateIndex(const plat::Value& list, const std::string& attr = "");
  static plat::Value FilterArray(const plat::Value& list, const plat::Value& attrs,
                                 const plat::Value& tags, bool idonly = false);
  static int32_t SearchArrayForId(const plat::Value& list, const std::string& attr = "",
                                  const plat::Value& tag = "");
  static plat::Value SearchArrayForItem(const plat::Value& list, const std::string& attr,
                                        const plat::Value& tag);
  static bool ArrayHasItem(const plat::Value& list, const std::string& attr,
                           const plat::Value& tag);
  static plat::Value GetArrayTagList(const plat::Value& list, const std::string& attr);
  static plat::Value ArrayGetWhere(const plat::Value& list, const plat::Value& conditions,
                                   bool returnid);
  static void ArrayDeleteWhere(const plat::Value& list, const plat::Value& conditions);
  static void ArrayModifyWhere(const plat::Value& list, const std::string& attr,
                               const plat::Value& tag, const std::string& mattr,
                               const plat::Value& nval);
  static plat::Value DistributeToWidth(const plat::Value& widths, double W);
};
