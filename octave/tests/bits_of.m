function b = bits_of (v)
  % The IEEE bit patterns of a double array, shape kept, so that a
  % comparison tells -0 from +0 and one NaN payload from another.
  b = reshape (typecast (double (v(:)), "uint64"), size (v));
end
