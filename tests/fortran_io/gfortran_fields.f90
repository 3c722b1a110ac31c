! Writes how gfortran itself edits a table of values, one case a line, for
! fortran_io_test to compare with our own editing:
!   O fmt bits [field]          real output (bits: the IEEE single, hex)
!   I fmt value [field]         integer output
!   R fmt [field] iostat bits   real input
!   N fmt [field] iostat value  integer input
!   L [line] iostat b1 b2 b3 b4 list-directed input of four reals (-9 before)
program gfortran_fields
  implicit none
  integer, parameter :: nv = 27, nf = 19, ni = 13, nfi = 6, nrf = 25, nl = 9
  real :: values(nv) = [0.0, 0.0999, 12.5, 56789.0, 1.0e10, -3.0, 0.5, -0.5, &
       0.125, 0.375, 1000.0, 2.5e7, 9999.6, 0.099996, 1.23456789e9, 3.4e38, &
       1.0e-40, -0.0001, 123.456, 0.0005, 2000.25, -1234.5678, 1.0e-5, 7.0, &
       99999.5, -2.5e-7, 0.99995]
  character(len=10) :: real_formats(nf) = [character(len=10) :: '(F10.5)', &
       '(F15.7)', '(F15.3)', '(F18.3)', '(F13.7)', '(F7.2)', '(F12.4)', &
       '(1PG12.4)', '(1PG13.6)', '(F4.2)', '(F3.2)', '(F5.3)', '(1PE12.4)', &
       '(1PE10.3)', '(F10.0)', '(F6.1)', '(E15.7)', '(E16.7)', '(E9.4)']
  integer :: real_widths(nf) = [10, 15, 15, 18, 13, 7, 12, 12, 13, 4, 3, 5, 12, 10, 10, 6, 15, 16, 9]
  integer :: ints(ni) = [0, 7, -1, -3, 999, 1000, -99, 12345, 99999, -99999, &
       2000, 1000000, -100]
  character(len=5) :: int_formats(nfi) = ['(I3) ', '(I4) ', '(I5) ', '(I6) ', '(I7) ', '(I2) ']
  integer :: int_widths(nfi) = [3, 4, 5, 6, 7, 2]
  character(len=12) :: fields(nrf) = [character(len=12) :: '   12345', &
       '1 2', '1.5+3', '15+3', '1.5d0', '  -  ', '-1.25E-1', '.5', '5.', '', &
       '0012', '  3.14159', '-0', 'abc', '1.5e', '1..2', '+', '  1234567', &
       '-987654', '12 34 5', '1.E2', '2D-3', '  -1', '7E', '0.000001']
  character(len=7) :: field_formats(4) = ['(F8.5) ', '(F10.7)', '(F8.6) ', '(F11.1)']
  integer :: field_widths(4) = [8, 10, 8, 11]
  character(len=24) :: lines(nl) = [character(len=24) :: '1 2.5 x 4', '1,,3', &
       '1 / 3', '1.5+3 2e1 .5 -.5', '1 , 2 ,3', '2*5 1', ',7', '3*', '1.0 2 - 4']
  real :: g_edges(2, 8) = reshape([0.099995, 0.09999995, 0.99995, 0.9999995, &
       9.9995, 9.999995, 99.995, 99.99995, 999.95, 999.9995, 9999.5, 9999.995, &
       0.0, 99999.95, 0.0, 999999.5], [2, 8])
  character(len=10) :: g_formats(2) = ['(1PG12.4) ', '(1PG13.6) ']
  integer :: g_widths(2) = [12, 13]
  character(len=40) :: buf
  real :: v, list(4)
  integer :: i, j, k, ios, n
  open(10, file='gfortran_fields.txt', status='replace', action='write')
  do j = 1, nf
    do i = 1, nv
      buf = ' '
      write(buf, real_formats(j)) values(i)
      write(10, '(A,1X,A,1X,Z8.8,1X,A)') 'O', trim(real_formats(j)), &
           transfer(values(i), 0), '[' // buf(1:real_widths(j)) // ']'
    end do
  end do
  ! The neighbours of the limits where 1PG changes its layout.
  do j = 1, 2
    do i = 1, 8
      if (g_edges(j, i) == 0.0) cycle
      do k = -1, 1
        v = g_edges(j, i)
        if (k /= 0) v = nearest(v, real(k))
        buf = ' '
        write(buf, g_formats(j)) v
        write(10, '(A,1X,A,1X,Z8.8,1X,A)') 'O', trim(g_formats(j)), &
             transfer(v, 0), '[' // buf(1:g_widths(j)) // ']'
      end do
    end do
  end do
  do j = 1, nfi
    do i = 1, ni
      buf = ' '
      write(buf, int_formats(j)) ints(i)
      write(10, '(A,1X,A,1X,I0,1X,A)') 'I', trim(int_formats(j)), ints(i), &
           '[' // buf(1:int_widths(j)) // ']'
    end do
  end do
  do j = 1, 4
    do i = 1, nrf
      buf = fields(i)
      v = -9.0
      read(buf(1:field_widths(j)), field_formats(j), iostat=ios) v
      write(10, '(A,1X,A,1X,A,1X,I0,1X,Z8.8)') 'R', trim(field_formats(j)), &
           '[' // buf(1:field_widths(j)) // ']', merge(0, 1, ios == 0), transfer(v, 0)
    end do
  end do
  do i = 1, nrf
    buf = fields(i)
    n = -9
    read(buf(1:8), '(I8)', iostat=ios) n
    write(10, '(A,1X,A,1X,A,1X,I0,1X,I0)') 'N', '(I8)', '[' // buf(1:8) // ']', &
         merge(0, 1, ios == 0), n
  end do
  do i = 1, nl
    list = -9.0
    read(lines(i), *, iostat=ios) list
    write(10, '(A,1X,A,1X,I0,4(1X,Z8.8))') 'L', '[' // lines(i) // ']', &
         merge(0, 1, ios <= 0), (transfer(list(k), 0), k = 1, 4)
  end do
  close(10)
end program gfortran_fields
