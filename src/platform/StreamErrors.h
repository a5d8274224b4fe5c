#pragma once

#include <stdexcept>
#include <string>

// The platform's file and stream errors. Each carries the full message users see.
namespace qv {

class EStreamError : public std::runtime_error
{
  public:
    explicit EStreamError(const std::string& message) : std::runtime_error(message) {}
};

// "无法打开文件 %s"
class EFOpenError : public EStreamError
{
  public:
    using EStreamError::EStreamError;
    static EFOpenError ForFile(const std::string& name) { return EFOpenError("无法打开文件 " + name); }
};

// "无法创建文件 %s"
class EFCreateError : public EStreamError
{
  public:
    using EStreamError::EStreamError;
    static EFCreateError ForFile(const std::string& name) { return EFCreateError("无法创建文件 " + name); }
};

// "数据流读取错误" for a failed or short read; loaders also raise it with "非法属性值".
class EReadError : public EStreamError
{
  public:
    using EStreamError::EStreamError;
    EReadError() : EStreamError("数据流读取错误") {}
};

// A read that the system refused (an I/O error), as opposed to content that ends early; same
// message. A loader must not take such a file for a damaged one.
class EFileReadError : public EReadError
{
  public:
    EFileReadError() = default;
};

// "写入数据流错误"
class EWriteError : public EStreamError
{
  public:
    using EStreamError::EStreamError;
    EWriteError() : EStreamError("写入数据流错误") {}
};

// "错误 ": the compressed data is no valid zlib stream, or it is damaged (a bad checksum too).
class EDecompressionError : public EStreamError
{
  public:
    using EStreamError::EStreamError;
    EDecompressionError() : EStreamError("错误 ") {}
};

} // namespace qv
