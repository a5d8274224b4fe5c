#pragma once

// Root of the engine's object classes, so that an event can name any of them as its Sender.
class TObject
{
  public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};
