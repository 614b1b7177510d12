// The precision a Windows host sets the x87 unit to before it calls into a
// module. 32-bit Windows modules do their arithmetic on the x87 unit and round
// at whatever precision it is set to; a host may leave it at 53 bits (double)
// or at 64 bits (extended). A test host picks one and applies it before every
// call, as the host does. On other processors there is no x87 setting and
// applying does nothing.
#ifndef EDGEKIT_X87CONTROL_H
#define EDGEKIT_X87CONTROL_H

enum X87Precision { x87Unchanged, x87Precision53, x87Precision64 };

// "53" or "64"; false for anything else.
bool parseX87Precision(const char *text, X87Precision *precision);

// Chooses the precision applyHostX87Precision sets from now on.
void setHostX87Precision(X87Precision precision);

// Sets the unit's precision field to the chosen precision (rounding to
// nearest, exceptions masked, as a host runs it). Does nothing when none was
// chosen or the processor has no x87 setting.
void applyHostX87Precision();

// The precision field the unit holds now: 53, 64 or 24; 0 where there is none.
int currentX87PrecisionBits();

#endif
