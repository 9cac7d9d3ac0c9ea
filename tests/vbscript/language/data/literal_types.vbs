' Each line: a literal or signed expression, its value and its subtype.
Dim cases, c
cases = Array( _
  Array("&hFFFF&", &hFFFF&), Array("&hFFFFFFFF&", &hFFFFFFFF&), Array("&h10&", &h10&), _
  Array("&h10000&", &h10000&), Array("&o177777&", &o177777&), Array("&hFFFF", &hFFFF), _
  Array("&H8000", &H8000), Array("-32768", -32768), Array("-32767", -32767), _
  Array("-3^2", -3^2), Array("2*3^2", 2*3^2), Array("-2^-2", -2^-2), Array("--3^2", --3^2), _
  Array("2^3^2", 2^3^2))
For Each c In cases
  WScript.Echo c(0), c(1), TypeName(c(1))
Next
WScript.Echo "Hex(-32768)", Hex(-32768), "Hex(&H8000)", Hex(&H8000)
