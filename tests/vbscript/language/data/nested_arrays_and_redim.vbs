Option Explicit
Dim grid, cell, n, h
grid = Array(Array(1, 2), Array(3, 4))
grid(0)(1) = 9
grid(1)(0) = grid(0)(1) + 1
WScript.Echo "nested element assignment:", grid(0)(0), grid(0)(1), grid(1)(0), grid(1)(1)
Class Box
  Public n
End Class
Set grid(1)(1) = New Box
grid(1)(1).n = 5
WScript.Echo "Set of a nested element:", TypeName(grid(1)(1)), grid(1)(1).n
ReDim fresh(2)
fresh(2) = "r"
WScript.Echo "ReDim declares under Option Explicit:", UBound(fresh), fresh(2)
Sub InProcedure
  ReDim local(1)
  local(1) = 4
  WScript.Echo "ReDim declares a local:", UBound(local), local(1)
End Sub
InProcedure
If True Then
  Dim inBlock(3)
  inBlock(3) = 7
End If
WScript.Echo "Dim in a block:", UBound(inBlock), inBlock(3)
Dim never()
n = 0
For Each cell In never
  n = n + 1
Next
WScript.Echo "For Each over a never-sized array ran", n
Class Holder
  Public Default Property Get Items
    Items = Array(1, 2, 3)
  End Property
End Class
Set h = New Holder
WScript.Echo "bounds through a default member:", LBound(h), UBound(h)
For Each cell In Array(1, 2, 3)
Next
WScript.Echo "after a For Each that ran out:", IsEmpty(cell)
For Each cell In Array(1, 2, 3)
  If cell = 2 Then Exit For
Next
WScript.Echo "after Exit For:", cell
Sub ReDimFixed
  On Error Resume Next
  Dim fixed(4)
  ReDim fixed("abc")
  WScript.Echo "ReDim of a fixed array:", Err.Number
  Err.Clear
  ReDim Preserve fixed("abc")
  WScript.Echo "ReDim Preserve reads its bounds first:", Err.Number
End Sub
ReDimFixed
